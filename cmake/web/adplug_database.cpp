// SPDX-License-Identifier: GPL-2.0-or-later
// AdPlug's players reach its song database through this one definition, which lives in
// adplug.cpp; the web build leaves that file out, for it links every player AdPlug has.
#include <adplug/adplug.h>

CAdPlugDatabase* CAdPlug::database = nullptr;
