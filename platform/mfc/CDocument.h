// CDocument: the document of a single-document program.
#pragma once

#include <windows.h>

#include "platform/mfc/RuntimeClass.h"

class CDocument : public CObject {
public:
    virtual BOOL OnNewDocument() { return TRUE; }
};
