// h5fixtures <folder>: writes edge.h5 there, the HDF5 data sets without a plain shape that the
// language tests read (tests/lang/files/datasets/data/ holds a copy): /scalar (rank 0, 7.5),
// /ones (1 x 1 x 1, 4), /none (0 x 3) and /zero (length 0).
#include <hdf5.h>

#include <cstdio>
#include <string>

namespace {

bool writeSet(hid_t file, const char* name, int rank, const hsize_t* dims, const double* values) {
    const hid_t space = rank == 0 ? H5Screate(H5S_SCALAR) : H5Screate_simple(rank, dims, nullptr);
    if (space < 0) return false;
    const hid_t set = H5Dcreate2(file, name, H5T_IEEE_F64LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    bool ok = set >= 0 && (!values || H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) >= 0);
    if (set >= 0) ok = H5Dclose(set) >= 0 && ok;
    return H5Sclose(space) >= 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: h5fixtures <folder>\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/edge.h5";
    const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    const double scalar = 7.5, four = 4;
    const hsize_t ones[] = {1, 1, 1}, none[] = {0, 3}, zero[] = {0};
    bool ok = file >= 0 && writeSet(file, "/scalar", 0, nullptr, &scalar) && writeSet(file, "/ones", 3, ones, &four) &&
              writeSet(file, "/none", 2, none, nullptr) && writeSet(file, "/zero", 1, zero, nullptr);
    if (file >= 0) ok = H5Fclose(file) >= 0 && ok;
    if (ok) return 0;
    std::fprintf(stderr, "h5fixtures: could not write %s\n", path.c_str());
    return 1;
}
