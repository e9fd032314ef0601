#!/usr/bin/env bash
# Installs a build into a temporary prefix and uses it from outside the source tree.
#   consume.sh <build-dir> <source-dir> <c++ compiler> <build type> [compile and link flags]
set -euo pipefail
build=$1 source=$2 cxx=$3 type=$4 flags=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
step() { echo "== $*"; }

step "install into $prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log"
include=$prefix/include/qfcomponents

step "only public headers are installed"
for private in platform/toolkit/QtBridge_p.h platform/recordengine/Engine.h platform/recordengine/RecordStore.h \
               platform/desktopdb/ParadoxFile.h; do
  [ ! -e "$include/$private" ] || { echo "private header installed: $private"; exit 1; }
done
if find "$prefix" -path '*tests*' -o -name '*Test*' | grep .; then echo "tests installed"; exit 1; fi
for f in lib/cmake/QfComponents/QfComponentsConfig.cmake lib/cmake/QfComponents/QfComponentsConfigVersion.cmake \
         lib/pkgconfig/qfcomponents.pc share/doc/qfcomponents/using-the-components.md \
         share/doc/qfcomponents/record-engine-formats.md share/doc/qfcomponents/api/index.html \
         share/locale/zh_TW/LC_MESSAGES/qfcomponents.mo \
         share/locale/zh_CN/LC_MESSAGES/qfcomponents.mo; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

step "no installed header points at a header that is not installed"
(cd "$include" && find . -name '*.h' | sed 's|^\./||' | sort) > "$work/installed"
while IFS= read -r header; do
  # Every name of a header (Name.h, folder/Name.h) on a line that is not an #include.
  { grep -v '^#include' "$include/$header" || true; } | { grep -o -E '[A-Za-z0-9_/.-]*[A-Za-z0-9_]\.h\b' || true; } |
    sort -u | while IFS= read -r name; do
      if [[ $name == */* ]]; then grep -q -x -F "$name" "$work/installed" && continue
      else grep -q -E "(^|/)${name//./\\.}\$" "$work/installed" && continue; fi
      echo "$header names $name, which is not installed"
    done
done < "$work/installed" > "$work/dangling"
if [ -s "$work/dangling" ]; then cat "$work/dangling"; exit 1; fi

step "no path of the build tree is compiled into an installed library"
for lib in "$prefix"/lib/libqf_*; do
  [ -L "$lib" ] && continue
  # Debug information names the folders the sources were compiled in; that is no path the code uses.
  objcopy --strip-debug "$lib" "$work/stripped"
  if grep -q -F "$build" "$work/stripped"; then echo "$lib holds a path of the build tree"; exit 1; fi
done

step "the prefix moves"
mv "$prefix" "$work/moved"
prefix=$work/moved
include=$prefix/include/qfcomponents

step "the usage requirements carry only what the public headers need"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
cflags=$(pkg-config --cflags qfcomponents)
read -r -a words <<< "$cflags"
[ "${#words[@]}" = 1 ] && [ "$(cd "${words[0]#-I}" && pwd -P)" = "$(cd "$include" && pwd -P)" ] ||
  { echo "pkg-config --cflags gives more than the headers' folder: $cflags"; exit 1; }
if grep -n -e postgresql -e QT_ -e 'qt6' "$prefix"/lib/cmake/QfComponents/QfComponentsTargets*.cmake |
   grep -v -e 'LINK_ONLY' -e 'IMPORTED_LINK'; then
  echo "the CMake targets pass on Qt's or libpq's compile settings"; exit 1
fi

step "every installed header compiles alone, without a warning, with g++ and clang++"
for compiler in g++ clang++; do
  command -v "$compiler" > /dev/null || { echo "$compiler is missing (scripts/setup.sh installs it)"; exit 1; }
done
(cd "$include" && find . -name '*.h' | sed 's|^\./||' | sort) > "$work/headers"
check_header() {  # <compiler> <header>
  printf '#include "%s"\n' "$2" > "$work/header-$1-${2//\//_}.cpp"
  "$1" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror $cflags "$work/header-$1-${2//\//_}.cpp" ||
    { echo "== $2 does not compile cleanly with $1"; return 1; }
}
export -f check_header
export work cflags
for compiler in g++ clang++; do
  xargs -P 2 -I{} bash -c "check_header $compiler {}" < "$work/headers"
done

step "the example against the CMake package"
cmake -G Ninja -S "$source/examples/addressbook" -B "$work/addressbook" -DCMAKE_BUILD_TYPE="$type" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > "$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
grep -q "^QfComponents_DIR:PATH=$prefix/" "$work/addressbook/CMakeCache.txt" ||
  { echo "the example found the package elsewhere:"; grep QfComponents_DIR "$work/addressbook/CMakeCache.txt"; exit 1; }
if grep -o -e '-I[^ ]*postgresql[^ ]*' -e '-isystem [^ ]*qt6[^ ]*' -e '-DQT_[A-Z_]*' "$work/addressbook/compile_commands.json"; then
  echo "the example is compiled with Qt's or libpq's settings, which the headers do not need"; exit 1
fi
cmake --build "$work/addressbook" -j 2
(cd "$work" && "$work/addressbook/addressbook" --check "$work/data")

step "the example speaks the user's language from the moved prefix's catalogues, and ends cleanly on an error"
mkdir "$work/broken"
printf 'table contacts\nfield\n' > "$work/broken/contacts.SFD"
status=0
(cd "$work" && env -u QF_LOCALEDIR -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 LANGUAGE=zh_TW \
  "$work/addressbook/addressbook" "$work/broken") > "$work/broken.log" 2>&1 || status=$?
cat "$work/broken.log"
[ "$status" = 1 ] || { echo "the example ended with status $status, not 1"; exit 1; }
grep -q "contacts.SFD 第 2 行：" "$work/broken.log" || { echo "the error is not in Traditional Chinese"; exit 1; }

step "a program against the pkg-config file"
cat > "$work/probe.cpp" <<'CPP'
#include <iostream>
#include "dataset/QorFileDataSet.h"
#include "platform/com/Com.h"
#include "platform/recordengine/RecordEngine.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/SysUtils.h"
// Names that another library of the program may also declare at file scope: the components keep
// theirs in namespace qf, so both build and link side by side.
struct Exception { const char* Text = "not the components'"; };
struct IUnknown {};
struct TObject {};
void RegisterClass() {}
TObject* Application = nullptr;
int main(int argc, char** argv) {
  qf::CoInitialize();
  qf::RegisterRecordEngine();
  qf::Application->Initialize(argc, argv);
  int Count = -1;
  try {
    qf::TQorFileDataSet Contacts(nullptr);
    Contacts.SetSchemaFileName(argv[1]);
    Contacts.SetActive(true);
    Count = Contacts.RecordCount();
  } catch (const qf::Exception& E) {
    std::cout << "probe: " << E.Message() << std::endl;
  }
  RegisterClass();
  qf::Application->Finalize();
  std::cout << "probe: " << Count << " contacts" << std::endl;
  return Count == 12 && ::Application == nullptr ? 0 : 1;
}
CPP
# The guide's command, with this build's compiler and flags in place of g++.
g++() { "$cxx" $flags "$@"; }
cd "$work"
# snippet-begin: pkg-config
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
g++ -std=c++20 probe.cpp $(pkg-config --cflags --libs qfcomponents) -o probe
# snippet-end
./probe "$work/data/contacts.SFD"
[ -e "$(pkg-config --variable=localedir qfcomponents)/zh_TW/LC_MESSAGES/qfcomponents.mo" ] ||
  { echo "pkg-config's localedir holds no catalogue"; exit 1; }
echo "== the installed package works"
