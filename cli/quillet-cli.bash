# bash completion for quillet-cli: its commands, each command's options, and
# file names everywhere else.

_quillet_cli_files() {
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$1"))
}

_quillet_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W 'base64-encode base64-decode qp-encode qp-decode md5
            md5sum --help --version' -- "$cur"))
        return
    fi

    local command=${COMP_WORDS[1]}
    local options
    case $command in
        base64-encode | base64-decode | qp-encode | qp-decode | md5)
            options='-o --output -h --help --'
            ;;
        md5sum)
            options='--tag -b --binary -t --text -z --zero -c --check --quiet --status
                --strict --ignore-missing -w --warn -h --help --version --'
            ;;
        *)
            return
            ;;
    esac

    # After "--" every word is a file name; the word after -o always is one,
    # even "--".
    local i
    for ((i = 2; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -o | --output) [[ $command != md5sum ]] && ((i++)) ;;
            --)
                _quillet_cli_files "$cur"
                return
                ;;
        esac
    done

    if [[ $command != md5sum && ($prev == -o || $prev == --output) ]]; then
        _quillet_cli_files "$cur"
    elif [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        _quillet_cli_files "$cur"
    fi
}

complete -F _quillet_cli quillet-cli
