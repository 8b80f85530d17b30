// CSingleDocTemplate: makes the one document, frame and view of a single-document program from
// their run-time classes, and shows the frame as the application's main window.
#pragma once

#include "platform/mfc/CFrameWnd.h"

class CSingleDocTemplate {
public:
    CSingleDocTemplate(UINT resourceId, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
                       const CRuntimeClass* viewClass)
        : m_resourceId(resourceId), m_documentClass(documentClass), m_frameClass(frameClass), m_viewClass(viewClass) {}
    ~CSingleDocTemplate();

    // Makes the document and the frame with its view; the frame becomes the main window and is
    // shown with `cmdShow`. Null on failure.
    CDocument* OpenDocumentFile(int cmdShow);
    CDocument* GetDocument() const { return m_document; }

private:
    UINT m_resourceId;
    const CRuntimeClass* m_documentClass;
    const CRuntimeClass* m_frameClass;
    const CRuntimeClass* m_viewClass;
    CDocument* m_document = nullptr;
};
