// Code page 936 through the host's iconv, for the native tests and the fuzzer.
#pragma once

#include "lookup/keyword_list.h"

const Cp936Codec& IconvCp936Codec();
