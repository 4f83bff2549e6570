// The menu scene built in code, shared with the menu suite, so that the
// feedback screen can be driven against a real mail server here.
#include "menu/MenuFixture.cpp"
