#!/usr/bin/env bash
# Builds Dittley for 64-bit Windows on Debian 12 or 13 and makes its installer,
# build/windows/dittley-<version>-setup.exe, from Debian packages and Debian's own source packages
# only: MinGW-w64 cross-compiles Qt's qtbase (once: build/windows/qt is kept for the next run),
# PortAudio (static, WASAPI and WinMM) and Dittley, and NSIS packs the installer.
#   bash scripts/build-windows.sh [--tests]
# --tests also cross-builds GoogleTest and the unit tests (build/windows/dittley), which
# scripts/test-windows.sh runs under Wine. Prints the time of each stage.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
win=$root/build/windows
jobs=${DITTLEY_WINDOWS_JOBS:-$(nproc)}
with_tests=OFF
[ "${1:-}" = --tests ] && with_tests=ON
mkdir -p "$win/logs" "$win/src"

stage_started=0
begin() { stage_started=$(date +%s); echo "== $1" >&2; }
took() { echo "   $1: $(($(date +%s) - stage_started)) s" >&2; }
# A step's output goes to its log; on failure its end is shown.
logged() {  # <log name> <command...>
  local log=$win/logs/$1.log; shift
  "$@" >"$log" 2>&1 || { tail -40 "$log" >&2; echo "failed; the whole log: $log" >&2; exit 1; }
}

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo

# --- Debian packages, and the source packages' line -------------------------------------------
begin "Debian packages"
bash scripts/install-deps.sh --run
packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 wine nsis dpkg-dev make xz-utils)
[ "$with_tests" = ON ] && packages+=(libgtest-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
need_sources=""
ls -d "$win"/src/qt6-base-*/ "$win"/src/portaudio19-*/ >/dev/null 2>&1 || need_sources=1
if [ -n "$need_sources" ] && ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  # The source packages of the release this machine runs, from the mirrors it already takes its
  # binary packages from: each "deb" entry again as "deb-src".
  {
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list 2>/dev/null || true
  } | $SUDO tee /etc/apt/sources.list.d/dittley-deb-src.list >/dev/null
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' "$f"
    echo
  done | $SUDO tee /etc/apt/sources.list.d/dittley-deb-src.sources.new >/dev/null
  $SUDO mv /etc/apt/sources.list.d/dittley-deb-src.sources.new /etc/apt/sources.list.d/dittley-deb-src.sources
  missing+=(apt-update)
fi
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  real=()
  for p in "${missing[@]}"; do [ "$p" != apt-update ] && real+=("$p"); done
  [ ${#real[@]} -gt 0 ] && $SUDO apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${real[@]}"
fi
if [ -n "$need_sources" ]; then
  # The same versions as this release's own Qt, whose tools the cross build uses.
  (cd "$win/src" && logged apt-source apt-get source qt6-base portaudio19)
fi
qt_src=$(ls -d "$win"/src/qt6-base-*/ | head -1)
pa_src=$(ls -d "$win"/src/portaudio19-*/ | head -1)
took packages

# --- Qt's qtbase, once -----------------------------------------------------------------------
# The host's Qt tools (moc, rcc, uic) of the same version build the Windows libraries. Debian's
# tarball has no wintab (hence no tablet events); the libraries Dittley does not use are left out,
# and the third-party ones are Qt's bundled copies, as Windows has none of its own.
if [ ! -f "$win/qt/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  begin "Qt for Windows (configure)"
  rm -rf "$win/qt-build"
  logged qt-configure cmake -S "$qt_src" -B "$win/qt-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$win/qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DINPUT_opengl=no -DFEATURE_tabletevent=OFF -DFEATURE_icu=OFF -DFEATURE_network=OFF \
    -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_pkg_config=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_doubleconversion=OFF
  took "Qt configure"
  begin "Qt for Windows (build and install, $jobs jobs)"
  logged qt-build cmake --build "$win/qt-build" -j "$jobs"
  logged qt-install cmake --install "$win/qt-build"
  rm -rf "$win/qt-build"  # 1.5 GB of objects; the installed 84 MB are what is kept
  took "Qt build"
fi

# --- PortAudio, static, with WASAPI and WinMM -----------------------------------------------
if [ ! -f "$win/portaudio/lib/libportaudio.a" ]; then
  begin "PortAudio for Windows"
  rm -rf "$win/pa-build" && cp -a "$pa_src" "$win/pa-build"
  # Its WASAPI code includes MinGW-w64's headers only for Microsoft's compiler, by names that
  # differ in case on a case-sensitive file system, and brings an old copy of them of its own.
  sed -i -e 's/#if defined(_MSC_VER) && (_MSC_VER >= 1400)/#if (defined(_MSC_VER) \&\& (_MSC_VER >= 1400)) || defined(__MINGW64_VERSION_MAJOR)/' \
    -e 's/#include <Avrt.h>/#include <avrt.h>/' -e 's/#include <Audioclient.h>/#include <audioclient.h>/' \
    -e 's/#include <functiondiscoverykeys.h>/#include <functiondiscoverykeys_devpkey.h>/' \
    "$win/pa-build/src/hostapi/wasapi/pa_win_wasapi.c"
  sed -i 's|-I\\$(top_srcdir)/src/hostapi/wasapi/mingw-include ||' "$win/pa-build/configure"
  (cd "$win/pa-build" &&
    logged pa-configure ./configure --host=x86_64-w64-mingw32 --with-winapi=wmme,wasapi --enable-static \
      --disable-shared --prefix="$win/portaudio" CC=x86_64-w64-mingw32-gcc-posix &&
    logged pa-build make -j "$jobs" && logged pa-install make install)
  rm -rf "$win/pa-build"
  took PortAudio
fi

prefix="$win/qt;$win/portaudio"
# The compiler's run-time DLLs (libstdc++, libgcc, winpthread's) live in a folder named after
# GCC's version, 12 on Debian 12 and 14 on Debian 13: asked of the compiler itself.
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-gcc-posix -print-libgcc-file-name)")
if [ "$with_tests" = ON ] && [ ! -f "$win/gtest/lib/libgtest.a" ]; then
  begin "GoogleTest for Windows"
  logged gtest-configure cmake -S /usr/src/googletest -B "$win/gtest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$win/gtest" -DBUILD_GMOCK=OFF
  logged gtest-build cmake --build "$win/gtest-build" -j "$jobs"
  logged gtest-install cmake --install "$win/gtest-build"
  rm -rf "$win/gtest-build"
  took GoogleTest
fi
[ "$with_tests" = ON ] && prefix+=";$win/gtest"

# --- Dittley -----------------------------------------------------------------------------------
# The tests run under wine64 (CTest and their discovery alike), in a Wine prefix of the build's
# own (scripts/test-windows.sh makes it), finding Qt's and the compiler's DLLs through WINEPATH
# (Z: is the Linux root). Wine's own errors are shown (its fix-me notes are not): a program that
# Wine fails to start or to keep running would otherwise end with no output at all.
cat >"$win/wine-run.sh" <<EOF
#!/usr/bin/env bash
# Made by scripts/build-windows.sh: runs a cross-built program under wine64.
export WINEPREFIX=\${WINEPREFIX:-$win/wine-tests}
export WINEDEBUG=\${WINEDEBUG:-fixme-all}
export WINEDLLOVERRIDES=\${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPATH='Z:${win//\//\\}\\qt\\bin;Z:${gcc_dlls//\//\\};Z:\\usr\\x86_64-w64-mingw32\\lib'
# DITTLEY_WINE_SERVER_KEPT=1: the prefix's server was started to stay up for the whole run
# (scripts/test-windows.sh). No program runs without it, and a program whose server went away
# ends with a status that says nothing of the program itself.
kept() { [ "\${DITTLEY_WINE_SERVER_KEPT:-}" = 1 ]; }
server_up() { /usr/lib/wine/wineserver -k0 2>/dev/null; }
if kept && ! server_up; then
  echo "wine-run.sh: the Wine server of \$WINEPREFIX is not running: \$1 not started" >&2
  exit 125
fi
/usr/lib/wine/wine64 "\$@"
status=\$?
# Even a status of 0: a program whose server goes away early ends so, having run nothing.
if kept && ! server_up; then
  echo "wine-run.sh: the Wine server of \$WINEPREFIX went away while \$1 ran (status \$status)" >&2
  exit 125
fi
[ "\$status" -gt 128 ] && echo "wine-run.sh: \$1 was ended by signal \$((status - 128)) under Wine" >&2
exit "\$status"
EOF
chmod +x "$win/wine-run.sh"
begin "Dittley for Windows ($jobs jobs)"
# -O2, as Debian builds its packages: at -O3 GCC 12 warns falsely of overlapping copies inside
# std::u32string (-Wrestrict), which -Werror would make an error.
logged dittley-configure cmake -S . -B "$win/dittley" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DDITTLEY_WERROR=ON -DDITTLEY_TESTS=$with_tests \
  "-DDITTLEY_WINDOWS_PREFIX=$prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$win/wine-run.sh"
if [ "$with_tests" = ON ]; then
  logged dittley-build cmake --build "$win/dittley" -j "$jobs"
else
  logged dittley-build cmake --build "$win/dittley" -j "$jobs" --target dittley
fi
took Dittley

# --- The installer -----------------------------------------------------------------------------
begin "Installer"
version=$(sed -n 's/^project(Dittley VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# The version information has one home, the CMake files; the installer's own is taken from there.
comments=$(sed -n 's/^project(Dittley .*DESCRIPTION "\([^"]*\)".*/\1/p' CMakeLists.txt)
copyright=$(sed -n 's/^set(DITTLEY_COPYRIGHT "\([^"]*\)")/\1/p' src/CMakeLists.txt)
stage=$win/stage
rm -rf "$stage" && mkdir -p "$stage/platforms" "$stage/styles"
cp "$win/dittley/Dittley.exe" "$win/dittley/Dittleyhelp.html" "$stage/"
cp "$win/qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
# The Windows look: Qt 6.4's qwindowsvistastyle, which Qt 6.8 made qmodernwindowsstyle (with
# windows11 beside windowsvista); the only style plug-in a Windows build of qtbase makes.
styles=("$win"/qt/plugins/styles/*.dll)
[ -f "${styles[0]}" ] || { echo "no style plug-in in $win/qt/plugins/styles" >&2; exit 1; }
cp "${styles[@]}" "$stage/styles/"
x86_64-w64-mingw32-strip "$stage/Dittley.exe"
# Every DLL the program and its plug-ins import, found among Qt's and the compiler's, and theirs.
dll_dirs=("$win/qt/bin" "$gcc_dlls" /usr/x86_64-w64-mingw32/lib)
queue=("$stage/Dittley.exe" "$stage/platforms/qwindows.dll" "$stage"/styles/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}; queue=("${queue[@]:1}")
  for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
    [ -e "$stage/$dll" ] && continue
    for d in "${dll_dirs[@]}"; do
      if [ -f "$d/$dll" ]; then cp "$d/$dll" "$stage/"; queue+=("$stage/$dll"); break; fi
    done
  done
done
# The lists of what is installed and what the uninstaller removes: exactly the staged files.
files=$win/install-files.nsh remove=$win/remove-files.nsh
: >"$files"; : >"$remove"
(cd "$stage" && find . -type d | sort) | while read -r d; do
  rel=${d#./}; [ "$d" = . ] && rel=""
  echo "SetOutPath \"\$INSTDIR${rel:+\\${rel//\//\\}}\"" >>"$files"
  (cd "$stage/$d" && find . -maxdepth 1 -type f | sort) | while read -r f; do
    echo "File \"$stage/${rel:+$rel/}${f#./}\"" >>"$files"
    echo "Delete \"\$INSTDIR${rel:+\\${rel//\//\\}}\\${f#./}\"" >>"$remove"
  done
done
(cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r d; do
  rel=${d#./}; echo "RMDir \"\$INSTDIR\\${rel//\//\\}\"" >>"$remove"
done
setup=$win/dittley-$version-setup.exe
logged nsis makensis -V2 -DVERSION="$version" -DCOMMENTS="$comments" -DCOPYRIGHT="$copyright" -DSTAGE="$stage" -DFILES="$files" -DREMOVE="$remove" \
  -DICON="$root/packaging/windows/dittley.ico" -DOUTFILE="$setup" packaging/windows/dittley.nsi
took installer
ls -l "$setup"
