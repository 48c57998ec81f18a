// The standard control classes that skinned controls build on. They add
// nothing but a name: each is a window object bound to a template control.
#pragma once

#include "ui/framework/wnd.h"

class CButton : public CWnd {};
class CListBox : public CWnd {};
class CProgressCtrl : public CWnd {};
class CStatic : public CWnd {};
class CEdit : public CWnd {};
class CScrollBar : public CWnd {};
