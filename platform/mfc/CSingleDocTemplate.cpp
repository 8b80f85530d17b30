/*
 * Builds the document first, then the frame, whose creation context carries the document and view
 * class. Failures along the way delete what was made and leave m_document null, so the call can be
 * repeated. After success, further calls give null; the template deletes the document, not the
 * frame.
 */
#include "platform/mfc/CSingleDocTemplate.h"

#include "platform/mfc/CWinApp.h"

CSingleDocTemplate::~CSingleDocTemplate() { delete m_document; }

CDocument* CSingleDocTemplate::OpenDocumentFile(int cmdShow) {
    if (m_document || !m_documentClass || !m_frameClass) {
        return nullptr;
    }
    CObject* object = m_documentClass->CreateObject();
    // The object may be of an unrelated class; the cast then gives null and `object` is still
    // deleted.
    auto* document = dynamic_cast<CDocument*>(object);
    if (!document || !document->OnNewDocument()) {
        delete object;
        return nullptr;
    }
    object = m_frameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        delete document;
        return nullptr;
    }
    CCreateContext context;
    context.m_pNewViewClass = m_viewClass;
    context.m_pCurrentDoc = document;
    if (!frame->LoadFrame(m_resourceId, WS_OVERLAPPEDWINDOW, nullptr, &context)) {
        delete frame;  // refused in WM_CREATE: the frame did not delete itself
        delete document;
        return nullptr;
    }
    m_document = document;
    if (CWinApp* app = AfxGetApp()) {
        app->m_pMainWnd = frame;
    }
    // The view gets its first update before the frame is shown.
    if (CView* view = frame->GetActiveView()) {
        view->OnInitialUpdate();
    }
    frame->ActivateFrame(cmdShow);
    return document;
}
