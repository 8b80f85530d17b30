// Message boxes of the application: owned by the main window, captioned with the program's name.
#pragma once

#include <windows.h>

// MessageBox with the application's caption; returns the button pressed.
int AfxMessageBox(const char* text, UINT type = MB_OK);
