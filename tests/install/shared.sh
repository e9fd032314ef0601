#!/usr/bin/env bash
# Builds the components as shared libraries (the libraries and the reference, nothing else),
# installs them into a temporary prefix, checks what they export, then builds the address book
# example against them and runs its check.
#   shared.sh <source-dir> <c++ compiler>
set -euo pipefail
source=$1 cxx=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
step() { echo "== $*"; }
# Unoptimised and without debug information: this build only links and runs a check.
fast=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_CXX_COMPILER="$cxx")

step "the shared libraries"
cmake -G Ninja -S "$source" -B "$work/build" -DBUILD_SHARED_LIBS=ON -DQF_BUILD_TESTS=OFF -DQF_BUILD_BENCH=OFF \
  -DQF_BUILD_FUZZ=OFF "${fast[@]}" > "$work/configure.log" || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" --target qf_libraries -j 2 > "$work/build.log" || { tail -n 60 "$work/build.log"; exit 1; }
cmake --install "$work/build" --prefix "$prefix" > "$work/install.log"

step "each library's soname names the minor version while the version is 0.x"
version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
minor=${version%.*}
for layer in toolkit_core toolkit com engine recordengine desktopdb dataset controls grid; do
  lib=$prefix/lib/libqf_$layer.so
  soname=$(objdump -p "$lib" | awk '$1 == "SONAME" { print $2 }')
  [ "$soname" = "libqf_$layer.so.$minor" ] || { echo "$lib has the soname '$soname', not libqf_$layer.so.$minor"; exit 1; }
  [ -e "$prefix/lib/libqf_$layer.so.$version" ] || { echo "libqf_$layer.so.$version is not installed"; exit 1; }
done

step "the libraries export the public API and nothing else"
for lib in "$prefix"/lib/libqf_*.so; do nm -D --defined-only "$lib" | awk '{ print $3 }'; done | c++filt | sort -u > "$work/exported"
# What a program uses, what it derives from and what it catches.
for symbol in 'qf::RegisterRecordEngine()' 'qf::ImportRecords(*' 'qf::Application' 'vtable for qf::TForm' \
              'typeinfo for qf::TForm' 'typeinfo for qf::EEngineError' 'typeinfo for qf::Exception' \
              'qf::TQorFileDataSet::PendingValue(*' 'qf::TComponent::Notification(*' \
              'non-virtual thunk to qf::TQorFileDBGrid::*'; do
  # shellcheck disable=SC2053  # the symbol is a pattern
  found=0
  while IFS= read -r line; do [[ $line == $symbol ]] && { found=1; break; }; done < "$work/exported"
  [ "$found" = 1 ] || { echo "not exported: $symbol"; exit 1; }
done
# The record engine's internals, the Qt bridge, the desktop table's file access, the standard
# library's and Qt's instances stay inside.
if grep -E '^qf::(TRecordEngine|TSqliteStore|TPgStore|TRecordStore|TRecordView|TRecordTable|TViewList|TControlAccessible|THostLink|TParadoxLayout)::|OpenRecordStore|^(vtable|typeinfo) for qf::(TRecordEngine|TSqliteStore)|^std::|^Q[A-Z]|^(vtable|typeinfo) for (std::|Q[A-Z])' \
   "$work/exported" | head -n 20 | grep .; then
  echo "the shared libraries export internals"; exit 1
fi
# Every name is in namespace qf, so none can meet a name of another library.
if grep -vE '^((vtable|VTT|typeinfo|typeinfo name|guard variable) for |(non-)?virtual thunk to )?(qf::|[A-Za-z_]+ qf::|[A-Za-z_:<>, ]+ qf::)' \
   "$work/exported" | grep -vE '^(qf_[a-z_]+|_init|_fini|VERS_[0-9.]+|QF_[0-9_.]+)$' | head -n 20 | grep .; then
  echo "the shared libraries export names outside namespace qf"; exit 1
fi

step "the example against the shared libraries"
cmake -G Ninja -S "$source/examples/addressbook" -B "$work/addressbook" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "${fast[@]}" > "$work/configure-example.log" ||
  { cat "$work/configure-example.log"; exit 1; }
cmake --build "$work/addressbook" -j 2
ldd "$work/addressbook/addressbook" | grep -q "libqf_grid.so.$minor => $prefix/lib/" ||
  { echo "the example does not load the installed shared libraries:"; ldd "$work/addressbook/addressbook"; exit 1; }
(cd "$work" && "$work/addressbook/addressbook" --check "$work/data")
echo "== the shared libraries work"
