#!/usr/bin/env bash
# Packs the Windows build (build/windows, made by the `windows` preset) for users:
#   ruxbeat-VERSION-windows-x64.zip  a portable folder: the two programs, exactly the DLLs and
#                                    Qt plugins they load, the demo kit and song, a README
#   ruxbeat-VERSION-setup.exe        the same folder as an NSIS installer
# into build/windows/package/. The DLLs are found by following the import tables (objdump -p)
# from the programs and plugins; the script fails when an import is neither shipped nor a
# Windows system DLL.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build/windows}
RX=${RX_WIN64_PREFIX:-/opt/rx-win64}
OBJDUMP=x86_64-w64-mingw32-objdump
VERSION=$(sed -n 's/^project(Ruxbeat VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
OUT=$BUILD/package
NAME=ruxbeat-$VERSION-windows-x64
DIR=$OUT/$NAME
rm -rf "$OUT"
mkdir -p "$DIR/platforms" "$DIR/styles"

cp "$BUILD/src/app/ruxbeat.exe" "$BUILD/src/cli/ruxbeat-cli.exe" "$DIR/"
# Symbols are of no use to users (the DLLs of the dependency tree come stripped too).
x86_64-w64-mingw32-strip --strip-unneeded "$DIR/ruxbeat.exe" "$DIR/ruxbeat-cli.exe"
# The platform plugin every window needs, and the native look.
cp "$RX/plugins/platforms/qwindows.dll" "$DIR/platforms/"
cp "$RX/plugins/styles/qwindowsvistastyle.dll" "$DIR/styles/"

# DLLs Windows itself has (the API sets and system libraries): never shipped.
is_system() {
  case "${1,,}" in
    api-ms-win-* | ext-ms-* | kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | \
      shell32.dll | ole32.dll | oleaut32.dll | comdlg32.dll | winmm.dll | ws2_32.dll | \
      msvcrt.dll | imm32.dll | dwmapi.dll | uxtheme.dll | version.dll | netapi32.dll | \
      userenv.dll | setupapi.dll | shlwapi.dll | winspool.drv | mpr.dll | comctl32.dll | \
      wtsapi32.dll | d3d9.dll | d3d11.dll | dxgi.dll | dwrite.dll | avrt.dll | \
      authz.dll | ntdll.dll | crypt32.dll | bcrypt.dll | secur32.dll | iphlpapi.dll | \
      cfgmgr32.dll | propsys.dll | shcore.dll) return 0 ;;
  esac
  return 1
}

# Follows the imports of every binary in the folder until nothing new is needed.
missing=0
changed=1
while [ $changed = 1 ]; do
  changed=0
  while IFS= read -r bin; do
    while IFS= read -r dll; do
      if is_system "$dll" || [ -f "$DIR/$dll" ]; then continue; fi
      if [ -f "$RX/bin/$dll" ]; then
        cp "$RX/bin/$dll" "$DIR/"
        changed=1
      else
        echo "package: $bin imports $dll, which is neither shipped nor part of Windows" >&2
        missing=1
      fi
    done < <($OBJDUMP -p "$bin" | sed -n 's/^\s*DLL Name: //p')
  done < <(find "$DIR" -name '*.exe' -o -name '*.dll')
done
[ $missing = 0 ] || exit 1

# Plain text with Windows line ends, as Notepad shows it.
cp -r "$BUILD/assets/demo" "$DIR/demo"
cat >"$DIR/README.txt" <<TXT
Ruxbeat $VERSION - a drum machine

Start ruxbeat.exe; it needs nothing installed and keeps its settings in the
registry (HKEY_CURRENT_USER\\Software\\Ruxbeat). demo\\demo.rx is a demo song
with its drum kit in demo\\drumsamples.

ruxbeat-cli.exe plays, renders and inspects songs from a command prompt:
  ruxbeat-cli --help
TXT
sed -i 's/$/\r/' "$DIR/README.txt"

# The icon of the program and of .rx songs: a step grid with a few hits lit.
convert -size 256x256 xc:'#20232a' -fill '#3a3f4b' \
  -draw 'roundrectangle 8,8 248,248 28,28' -fill '#f2a33a' \
  -draw 'rectangle 40,52 84,96' -draw 'rectangle 148,52 192,96' -fill '#d9534f' \
  -draw 'rectangle 94,106 138,150' -draw 'rectangle 202,106 246,150' -fill '#5bc0de' \
  -draw 'rectangle 40,160 84,204' -draw 'rectangle 94,160 138,204' \
  -define icon:auto-resize=256,48,32,16 "$DIR/ruxbeat.ico"

(cd "$OUT" && rm -f "$NAME.zip" && zip -qr9 "$NAME.zip" "$NAME")

# What the uninstaller removes: exactly the files installed, then their folders once empty, so
# nothing else a user kept in the folder is lost.
files=$OUT/uninstall-files.nsh
{
  (cd "$DIR" && find . -type f | sort) | sed 's|^\./||; s|/|\\|g; s|^|  Delete "$INSTDIR\\|; s|$|"|'
  echo '  Delete "$INSTDIR\uninstall.exe"'
  (cd "$DIR" && find . -mindepth 1 -type d | sort -r) | sed 's|^\./||; s|/|\\|g; s|^|  RMDir "$INSTDIR\\|; s|$|"|'
  echo '  RMDir "$INSTDIR"'
} >"$files"
makensis -V2 -DVERSION="$VERSION" -DSOURCE="$(realpath "$DIR")" -DFILES="$(realpath "$files")" \
  -DOUTFILE="$(realpath "$OUT")/ruxbeat-$VERSION-setup.exe" packaging/windows/ruxbeat.nsi
ls -l "$OUT"/*.zip "$OUT"/*.exe
