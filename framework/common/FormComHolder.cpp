/*
 * Releases the held COM reference, if any, when the holder is destroyed.
 */
#include "framework/common/FormComHolder.h"

CFormComHolder::~CFormComHolder() {
    if (m_pInterface) {
        m_pInterface->Release();
        m_pInterface = nullptr;
        m_values[0] = m_values[1] = m_values[2] = 0;
    }
}
