// Windows shells hand "*.iso" to the program as it is; Windows programs
// expand such names themselves, in the C runtime's start-up, as quillet-cli
// does with this. A name that matches nothing stays as it is. No Windows file
// name holds "*" or "?", so none is mistaken for a pattern.
extern "C" {
int _dowildcard = -1;
}
