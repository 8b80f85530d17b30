// A member of every form view that holds one COM interface and releases it.
#pragma once

#include <unknwn.h>

class CFormComHolder {
public:
    CFormComHolder() {}
    virtual ~CFormComHolder();

    IUnknown* m_pInterface = nullptr;
    int m_values[4] = {};

private:
    CFormComHolder(const CFormComHolder&) = delete;
    CFormComHolder& operator=(const CFormComHolder&) = delete;
};
