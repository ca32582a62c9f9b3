# bash completion for pagewisp-cli                                   -*- shell-script -*-
# Options, the values of --encoding and -j, folders after -r, and files elsewhere (books, -o TARGET).

_pagewisp_cli() {
  local cur="${COMP_WORDS[COMP_CWORD]}" prev=""
  ((COMP_CWORD > 0)) && prev="${COMP_WORDS[COMP_CWORD - 1]}"
  COMPREPLY=()

  case "$prev" in
    --encoding)
      # The canonical names only; the program also takes utf16le, utf-16, utf8, utf8bom and gbk, in any case.
      mapfile -t COMPREPLY < <(compgen -W 'utf-16le utf-8 utf-8-bom gb18030' -- "$cur")
      return
      ;;
    -j | --jobs)
      mapfile -t COMPREPLY < <(compgen -W "1 2 4 8 $(nproc 2>/dev/null)" -- "$cur")
      return
      ;;
    -r | --recursive | --folder)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
    -o | --output)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
  esac

  if [[ "$cur" == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--output --recursive --folder --keep-tree --all-files
      --follow-links --fail-fast --keep-going --skip-existing --salvage --sync --test --jobs --encoding
      --quiet --verbose --version --help -o -r -L -k -t -j -q -v -h' -- "$cur")
    return
  fi
  # Books: any file (a book need not end in .ebk or .ebk2), and folders to reach them.
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _pagewisp_cli pagewisp-cli
