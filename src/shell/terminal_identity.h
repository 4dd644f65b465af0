// Terminal identity: the 12-character name of this workstation, "0" followed
// by 11 characters from 0-9 and A-Z. It names the terminal's folder inside
// every company folder and its row in the company's terminal registry.
//
// Sources, first found wins: the identity file "zqQlv.INI" (section "main",
// key "Qlv") in the boot folder, else the same file in the program folder;
// then a start argument of that form replaces it. A value of any other form,
// from a file or the argument, is ignored, because the identity becomes a
// folder name. "0SERVIDOR000" belongs to the file server: found in the boot
// folder's file it stops the program. No identity: a single blank.
//
// Linux has no boot drive: the boot folder is the one named by the
// environment variable ZQ_BOOTDIR (unset or empty: there is none).
#pragma once

#include <string>
#include <string_view>

namespace shell {

// True for "0" followed by 11 characters from 0-9 and A-Z.
bool is_terminal_identity(std::string_view id);

// The boot folder (ZQ_BOOTDIR), empty when there is none.
std::string MIBOOTDIR();

// The identity, from the files and `argument` (the program's start argument,
// empty when none). Raises the alert and ends the program (xb::QuitRequest)
// for the server's identity in the boot folder's file.
std::string SETTERMINAL(std::string_view argument);

}  // namespace shell
