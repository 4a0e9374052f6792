// SPDX-License-Identifier: MIT
// Visibility of the shared runtime's symbols. The module is built with hidden
// visibility, so everything the host and the module share (Variant, Exception
// and the runtime helpers) is marked for export from libvelnor_rtl.so.
#pragma once

#define VELNOR_RTL_API __attribute__((visibility("default")))
