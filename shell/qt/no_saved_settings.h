#pragma once

namespace quillet {

// Quillet saves nothing between runs, but Qt's file dialog writes its folder
// history to the user's settings. This points Qt's settings where no file can
// ever be made: nothing is written, so nothing is left behind even when the
// program is killed. The dialog keeps its last folder in memory on its own.
void WriteNoSettings();

}  // namespace quillet
