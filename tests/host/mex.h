// Host interface seen by the gateways in unit tests.
//
// Declares the small part of the host's array library that the gateways use;
// test_host.cpp implements it over plain, exactly sized buffers, so that
// sanitizers see any access past an array's data. Class and complexity codes
// follow the host's binary interface, where single is 7 and real is 0.
#ifndef TRIPACK_TEST_HOST_MEX_H
#define TRIPACK_TEST_HOST_MEX_H

#include <cstddef>

struct mxArray_tag;
typedef struct mxArray_tag mxArray;

typedef std::size_t mwSize;
typedef std::ptrdiff_t mwSignedIndex;

typedef enum {
    mxUNKNOWN_CLASS = 0,
    mxCELL_CLASS,
    mxSTRUCT_CLASS,
    mxLOGICAL_CLASS,
    mxCHAR_CLASS,
    mxVOID_CLASS,
    mxDOUBLE_CLASS,
    mxSINGLE_CLASS,
    mxINT8_CLASS,
    mxUINT8_CLASS,
    mxINT16_CLASS,
    mxUINT16_CLASS,
    mxINT32_CLASS,
    mxUINT32_CLASS,
    mxINT64_CLASS,
    mxUINT64_CLASS,
    mxFUNCTION_CLASS
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

std::size_t mxGetM(const mxArray* array);
std::size_t mxGetN(const mxArray* array);
bool mxIsSparse(const mxArray* array);
mxClassID mxGetClassID(const mxArray* array);
const char* mxGetClassName(const mxArray* array);
mxArray* mxCreateNumericArray(mwSize dimensionCount, const mwSize* dimensions, mxClassID classId,
                              mxComplexity complexity);
mxArray* mxCreateLogicalArray(mwSize dimensionCount, const mwSize* dimensions);
void* mxGetData(const mxArray* array);
void* mxGetImagData(const mxArray* array);
bool mxIsComplex(const mxArray* array);
bool mxIsChar(const mxArray* array);
mwSize mxGetNumberOfDimensions(const mxArray* array);
const mwSize* mxGetDimensions(const mxArray* array);
int mxGetString(const mxArray* array, char* text, mwSize size);
void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...);

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

#endif  // TRIPACK_TEST_HOST_MEX_H
