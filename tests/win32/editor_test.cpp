// The running editor reached through the stand-in (standin_editor.h).
#include <gtest/gtest.h>

#include "ui/win32/editor_link.h"
#include "standin_editor.h"
