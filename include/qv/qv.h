// qv: the whole public interface in one include.
//
// Each module's header says what it provides, how it reports failure and what
// it promises about threads; including a single module header is equally fine.
#pragma once

#include "qv/refcounted.h"
#include "qv/string.h"
#include "qv/vector.h"
