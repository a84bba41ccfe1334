// qv: the whole public interface in one include.
//
// Each module's header says what it provides, how it reports failure and what
// it promises about threads; including a single module header is equally fine.
#pragma once

#include "qv/config.h"

// Grouped by subsystem, in reading order rather than sorted (clang-format is
// off from here to the end).
// clang-format off

// Typed containers
#include "qv/refcounted.h"
#include "qv/vector.h"
#include "qv/math.h"
#include "qv/bufref.h"
#include "qv/typed_vectors.h"

// Strings, text streams and encodings
#include "qv/hash.h"
#include "qv/string.h"
#include "qv/string_vector.h"
#include "qv/stringio.h"
#include "qv/compress.h"

// Platform services
#include "qv/hash_map.h"
#include "qv/log.h"
#include "qv/current_error.h"
#include "qv/sys_time.h"
#include "qv/path.h"
#include "qv/os.h"
#include "qv/fs.h"
#include "qv/hw.h"
#include "qv/args.h"

// Typed data files
#include "qv/file.h"
