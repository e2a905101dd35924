# bash completion for lorvane                                  -*- shell-script -*-

_lorvane_queues() {
  lpstat -e 2>/dev/null
}

_lorvane() {
  local cur prev words cword
  _init_completion -s || return

  if [[ ${words[1]} != print ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
    elif ((cword == 1)); then
      COMPREPLY=($(compgen -W 'print' -- "$cur"))
      _filedir
    fi
    return
  fi

  case $prev in
    -d | --printer)
      COMPREPLY=($(compgen -W "$(_lorvane_queues)" -- "$cur"))
      return
      ;;
    -o | --output)
      _filedir
      [[ - == "$cur"* ]] && COMPREPLY+=(-)
      return
      ;;
    -m | --mode)
      COMPREPLY=($(compgen -W '0 1 2 3' -- "$cur"))
      return
      ;;
    --encoding)
      COMPREPLY=($(compgen -W 'auto utf-8 cp437 latin-1' -- "$cur"))
      return
      ;;
    --wrap)
      COMPREPLY=($(compgen -W 'smart word none' -- "$cur"))
      return
      ;;
    --tabs)
      COMPREPLY=($(compgen -W 'classic standard' -- "$cur"))
      return
      ;;
    -n | --copies | -P | --page-range | --left | --right | --length | -t | --title)
      return
      ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--printer --output --copies --page-range --title --mode --header
      --no-header --numbers --no-numbers --left --right --length --encoding --wrap --tabs
      --pages --help --version' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  _filedir
} && complete -F _lorvane lorvane
