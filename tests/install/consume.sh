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
for private in platform/toolkit/QtBridge_p.h platform/recordengine/Engine.h platform/desktopdb/ParadoxFile.h; do
  [ ! -e "$include/$private" ] || { echo "private header installed: $private"; exit 1; }
done
if find "$prefix" -path '*tests*' -o -name '*Test*' | grep .; then echo "tests installed"; exit 1; fi
for f in lib/cmake/QfComponents/QfComponentsConfig.cmake lib/cmake/QfComponents/QfComponentsConfigVersion.cmake \
         lib/pkgconfig/qfcomponents.pc share/doc/qfcomponents/using-the-components.md \
         share/doc/qfcomponents/record-engine-formats.md share/locale/zh_TW/LC_MESSAGES/qfcomponents.mo \
         share/locale/zh_CN/LC_MESSAGES/qfcomponents.mo; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

step "every installed header compiles with the installed headers alone"
(cd "$include" && find . -name '*.h' | sort | sed 's|^\./\(.*\)|#include "\1"|') > "$work/all-headers.cpp"
"$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Wno-unused-parameter -I"$include" "$work/all-headers.cpp"

step "the example against the CMake package"
cmake -G Ninja -S "$source/examples/addressbook" -B "$work/addressbook" -DCMAKE_BUILD_TYPE="$type" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" > "$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
grep -q "^QfComponents_DIR:PATH=$prefix/" "$work/addressbook/CMakeCache.txt" ||
  { echo "the example found the package elsewhere:"; grep QfComponents_DIR "$work/addressbook/CMakeCache.txt"; exit 1; }
cmake --build "$work/addressbook" -j 2
(cd "$work" && "$work/addressbook/addressbook" --check "$work/data")

step "a program against the pkg-config file"
cat > "$work/probe.cpp" <<'CPP'
#include <iostream>
#include "dataset/QorFileDataSet.h"
#include "platform/com/Com.h"
#include "platform/recordengine/RecordEngine.h"
#include "platform/toolkit/Forms.h"
int main(int argc, char** argv) {
  CoInitialize();
  RegisterRecordEngine();
  Application->Initialize(argc, argv);
  int Count = -1;
  {
    TQorFileDataSet Contacts(nullptr);
    Contacts.SetSchemaFileName(argv[1]);
    Contacts.SetActive(true);
    Count = Contacts.RecordCount();
  }
  Application->Finalize();
  std::cout << "probe: " << Count << " contacts" << std::endl;
  return Count == 12 ? 0 : 1;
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
echo "== the installed package works"
