// Key codes as INKEY() returns them and SET KEY, KEYBOARD and the GUI kit
// use them: a typed character is its CP1252 byte (1..255); the other keys
// have the usual xBase numbers, negative for most function keys. Several
// control keys share a number with a control letter (K_HOME is Ctrl-A), as
// they always have.
#pragma once

namespace xb {

// Cursor and editing keys.
constexpr int K_UP = 5;
constexpr int K_DOWN = 24;
constexpr int K_LEFT = 19;
constexpr int K_RIGHT = 4;
constexpr int K_HOME = 1;
constexpr int K_END = 6;
constexpr int K_PGUP = 18;
constexpr int K_PGDN = 3;
constexpr int K_CTRL_LEFT = 26;
constexpr int K_CTRL_RIGHT = 2;
constexpr int K_CTRL_HOME = 29;
constexpr int K_CTRL_END = 23;
constexpr int K_CTRL_PGUP = 31;
constexpr int K_CTRL_PGDN = 30;
constexpr int K_CTRL_UP = 397;
constexpr int K_CTRL_DOWN = 401;
constexpr int K_ENTER = 13;
constexpr int K_RETURN = 13;
constexpr int K_CTRL_ENTER = 10;
constexpr int K_ESC = 27;
constexpr int K_SPACE = 32;
constexpr int K_TAB = 9;
constexpr int K_SH_TAB = 271;
constexpr int K_INS = 22;
constexpr int K_DEL = 7;
constexpr int K_BS = 8;
constexpr int K_CTRL_BS = 127;

// Control letters.
constexpr int K_CTRL_A = 1;
constexpr int K_CTRL_B = 2;
constexpr int K_CTRL_C = 3;
constexpr int K_CTRL_D = 4;
constexpr int K_CTRL_E = 5;
constexpr int K_CTRL_F = 6;
constexpr int K_CTRL_G = 7;
constexpr int K_CTRL_H = 8;
constexpr int K_CTRL_I = 9;
constexpr int K_CTRL_J = 10;
constexpr int K_CTRL_K = 11;
constexpr int K_CTRL_L = 12;
constexpr int K_CTRL_M = 13;
constexpr int K_CTRL_N = 14;
constexpr int K_CTRL_O = 15;
constexpr int K_CTRL_P = 16;
constexpr int K_CTRL_Q = 17;
constexpr int K_CTRL_R = 18;
constexpr int K_CTRL_S = 19;
constexpr int K_CTRL_T = 20;
constexpr int K_CTRL_U = 21;
constexpr int K_CTRL_V = 22;
constexpr int K_CTRL_W = 23;
constexpr int K_CTRL_X = 24;
constexpr int K_CTRL_Y = 25;
constexpr int K_CTRL_Z = 26;

// Function keys: F1 is 28, F2..F10 are -1..-9, F11 and F12 -40 and -41;
// shifted, control and alt forms follow in blocks of ten.
constexpr int K_F1 = 28;
constexpr int K_F2 = -1;
constexpr int K_F3 = -2;
constexpr int K_F4 = -3;
constexpr int K_F5 = -4;
constexpr int K_F6 = -5;
constexpr int K_F7 = -6;
constexpr int K_F8 = -7;
constexpr int K_F9 = -8;
constexpr int K_F10 = -9;
constexpr int K_F11 = -40;
constexpr int K_F12 = -41;
constexpr int K_SH_F1 = -10;   // to K_SH_F10 = -19
constexpr int K_CTRL_F1 = -20; // to K_CTRL_F10 = -29
constexpr int K_ALT_F1 = -30;  // to K_ALT_F10 = -39
constexpr int K_SH_F11 = -42;
constexpr int K_SH_F12 = -43;
constexpr int K_CTRL_F11 = -44;
constexpr int K_CTRL_F12 = -45;
constexpr int K_ALT_F11 = -46;
constexpr int K_ALT_F12 = -47;

// The code of function key n (1..12), plain.
constexpr int function_key(int n) { return n == 1 ? K_F1 : n <= 10 ? 1 - n : n == 11 ? K_F11 : K_F12; }

// Alt letters (scan code + 256) and digits.
constexpr int K_ALT_Q = 272;
constexpr int K_ALT_W = 273;
constexpr int K_ALT_E = 274;
constexpr int K_ALT_R = 275;
constexpr int K_ALT_T = 276;
constexpr int K_ALT_Y = 277;
constexpr int K_ALT_U = 278;
constexpr int K_ALT_I = 279;
constexpr int K_ALT_O = 280;
constexpr int K_ALT_P = 281;
constexpr int K_ALT_A = 286;
constexpr int K_ALT_S = 287;
constexpr int K_ALT_D = 288;
constexpr int K_ALT_F = 289;
constexpr int K_ALT_G = 290;
constexpr int K_ALT_H = 291;
constexpr int K_ALT_J = 292;
constexpr int K_ALT_K = 293;
constexpr int K_ALT_L = 294;
constexpr int K_ALT_Z = 300;
constexpr int K_ALT_X = 301;
constexpr int K_ALT_C = 302;
constexpr int K_ALT_V = 303;
constexpr int K_ALT_B = 304;
constexpr int K_ALT_N = 305;
constexpr int K_ALT_M = 306;
constexpr int K_ALT_1 = 376;  // to K_ALT_9 = 384
constexpr int K_ALT_0 = 385;

}  // namespace xb
