// Accounting options whose whole work is an installation script of the
// same name: each drops the script's cached lines first, so an edited
// script takes effect at once.
#pragma once

namespace accounting {

void ZQCON32();  // "ZQcon32"
void ZQCON67();  // "ZQcon67"
void ZQCON69();  // "ZQcon69"
void ZQCON6B();  // "ZQajust"

}  // namespace accounting
