// host_floor(X, direction): the least a whole call can cost in the host.
// direction 1 reads what packing reads (the upper triangle of the square X)
// and creates the T(n)-by-1 output; direction 2 reads what unpacking reads
// (the first T(n) elements of X, n from its row count) and creates the
// n-by-n output. Either way the output is filled with one byte value, so
// the difference to a module is the module's own work.
#include "mex.h"

#include "floor_reads.h"
#include "gateway/width_named_limits.h"

#include <cstdint>
#include <cstring>

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 2 || mxIsSparse(prhs[0]) || mxIsComplex(prhs[0]) || !(mxIsSingle(prhs[0]) || mxIsDouble(prhs[0]))) {
        mexErrMsgIdAndTxt("host_floor:usage", "expected a full real single or double X and a direction.");
    }
    const mxArray* input = prhs[0];
    const bool pack = mxGetScalar(prhs[1]) == 1;
    const std::size_t size = mxGetElementSize(input);
    const auto rows = static_cast<std::int32_t>(mxGetM(input));
    const std::int32_t order = pack ? rows : tripack::orderForRowCount(rows);
    const std::int32_t length = tripack::packedLength(order);
    if (static_cast<std::size_t>(length) > mxGetNumberOfElements(input) || (pack && mxGetN(input) < mxGetM(input))) {
        mexErrMsgIdAndTxt("host_floor:usage", "expected X to hold what the direction reads.");
    }

    const auto* bytes = static_cast<const unsigned char*>(mxGetData(input));
    floorreads::readWhatTheDirectionReads(bytes, size, order, static_cast<std::size_t>(length), pack);

    const mwSize outRows = static_cast<mwSize>(pack ? length : order);
    const mwSize outColumns = static_cast<mwSize>(pack ? 1 : order);
    plhs[0] = mxCreateNumericMatrix(outRows, outColumns, mxGetClassID(input), mxREAL);
    std::memset(mxGetData(plhs[0]), 0x3F, static_cast<std::size_t>(outRows * outColumns) * size);
}
