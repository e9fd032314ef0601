// The program's own messages in the user's language.
//
// Every message that our code writes for a person (an engine refusal, a reader's or the form
// loader's error, a dialog title, the demo's words) is written in English in the source and
// marked with Tr; the text looked up in the message catalogue of the text domain
// "qfcomponents" (GNU gettext) is what the person reads. The catalogues (po/zh_TW.po,
// po/zh_CN.po) are compiled by the build into <build>/locale and installed under
// share/locale of the install prefix. The first of these folders that holds them is used, once,
// at the first message:
//
//   $QF_LOCALEDIR               set by whoever starts the program (a folder holding
//                               <language>/LC_MESSAGES/qfcomponents.mo)
//   <program's folder>/locale   catalogues shipped beside the program
//   <library's lib/>/../share/locale   the prefix the shared library is installed in, or the
//                               prefix a program installed under its bin/ belongs to
//   the package's share/locale  a program built with CMake against static libraries is told by
//                               the package where that prefix was when it was configured
//   <build tree>/locale         a program or library run from the build tree (the nearest
//                               folder above it that holds CMakeCache.txt)
//
// Nothing of the build tree is compiled into the library, so an installed prefix may be moved.
// A program linked by hand against the static libraries and run outside the prefix sets
// QF_LOCALEDIR (pkg-config --variable=localedir qfcomponents). Without a catalogue for the
// language, and under the C or an English locale, Tr returns the English text unchanged.
//
// The language is the platform's: LANGUAGE, then LC_ALL, LC_MESSAGES, LANG, as gettext reads
// them once the program has set its locale (the toolkit's application does, with the platform
// application). Texts given in Chinese are never marked: they read the same in every language.
//
// xgettext finds the marked texts with --keyword=Tr and --keyword=TrNoop (po/CMakeLists.txt, target qf_pot).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qf {

// The message Id in the user's language; Id itself when there is no translation.
const char* Tr(const char* Id);
// The message Id in the user's language with %1 .. %9 replaced by Args, in order of number: a
// translation may move the parts, and a part is never read as a place holder itself.
std::string Tr(const char* Id, std::initializer_list<std::string_view> Args);

// Marks Id as a message where it is written (a table of texts) without looking it up; Tr(Id)
// reads it where it is used.
constexpr const char* TrNoop(const char* Id) { return Id; }

// The folder the catalogues are read from, empty when none of ours was found (gettext then reads
// the system's folder).
std::string MessageCatalogueFolder();

// When the environment asks for a language whose locale the system does not have (a fresh
// machine with LANG=zh_TW.UTF-8 and no zh_TW locale generated), setting the locale left messages
// in the C locale, where gettext translates nothing. Then messages take the built-in C.UTF-8
// locale and the asked language is handed to gettext through LANGUAGE (unless that is set). Run
// after the program set its locale; the toolkit runs it when it creates the platform application.
void UseEnvironmentMessageLanguage();

}  // namespace qf
