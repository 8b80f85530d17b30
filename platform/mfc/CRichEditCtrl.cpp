/*
 * Loads the rich edit library on the first call and keeps the outcome, even a failure, for later
 * calls.
 */
#include "platform/mfc/CRichEditCtrl.h"

BOOL AfxInitRichEdit() {
    static HMODULE module = ::LoadLibraryA("RICHED20.DLL");
    return module != nullptr;
}
