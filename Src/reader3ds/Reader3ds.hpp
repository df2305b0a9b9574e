// The 3DS model reader as a whole: loader, byte reader, parser, model records and chunk names.
#pragma once

#include "reader3ds/ByteReader.hpp"
#include "reader3ds/ChunkNames.hpp"
#include "reader3ds/LoadFile3ds.hpp"
#include "reader3ds/Model3ds.hpp"
#include "reader3ds/Parser3ds.hpp"
#include "reader3ds/Trace3ds.hpp"
