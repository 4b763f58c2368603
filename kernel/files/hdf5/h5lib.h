// The HDF5 library, opened at the first HDF5 built-in of a run: its functions and the ids of the
// predefined types and property-list classes.
#pragma once

#include <hdf5.h>

#include <string>

// The functions the HDF5 built-ins call, by their names without the "H5" prefix.
#define ORVEX_H5_FUNCTIONS(X)                                                                              \
    X(open) X(close) X(dont_atexit) X(get_libversion) X(Eset_auto2) X(Eclear2)                           \
    X(Fcreate) X(Fopen) X(Fclose) X(Fflush)                                                                \
    X(Dcreate2) X(Dopen2) X(Dclose) X(Dget_space) X(Dget_type) X(Dread) X(Dwrite) X(Dset_extent)           \
    X(Screate) X(Screate_simple) X(Sclose) X(Sget_simple_extent_dims) X(Sget_simple_extent_ndims)          \
    X(Sget_simple_extent_npoints) X(Sselect_hyperslab) X(Sset_extent_simple)                               \
    X(Pcreate) X(Pclose) X(Pset_chunk) X(Pset_create_intermediate_group)                                   \
    X(Tcopy) X(Tclose) X(Tget_class) X(Tget_native_type) X(Tget_size) X(Tget_precision) X(Tget_sign)       \
    X(Tset_size) X(Tset_strpad)                                                                            \
    X(Acreate2) X(Aopen) X(Aclose) X(Adelete) X(Aexists) X(Aget_space) X(Aget_type) X(Aread) X(Awrite)

// The library's global ids, set by H5open: the member's name and the variable behind the header's macro.
#define ORVEX_H5_IDS(X)                                                                                    \
    X(T_NATIVE_DOUBLE, H5T_NATIVE_DOUBLE_g) X(T_NATIVE_FLOAT, H5T_NATIVE_FLOAT_g)                          \
    X(T_NATIVE_INT64, H5T_NATIVE_INT64_g) X(T_NATIVE_INT32, H5T_NATIVE_INT32_g)                            \
    X(T_NATIVE_UINT64, H5T_NATIVE_UINT64_g) X(T_NATIVE_UINT32, H5T_NATIVE_UINT32_g)                        \
    X(T_C_S1, H5T_C_S1_g) X(P_DATASET_CREATE, H5P_CLS_DATASET_CREATE_ID_g)                                 \
    X(P_LINK_CREATE, H5P_CLS_LINK_CREATE_ID_g)

struct H5Api {
    // The file-access flags; the header's macros for them call into the library.
    static constexpr unsigned F_ACC_RDONLY = 0x0000u;
    static constexpr unsigned F_ACC_RDWR = 0x0001u;
    static constexpr unsigned F_ACC_TRUNC = 0x0002u;
    static constexpr unsigned F_ACC_EXCL = 0x0004u;
#define ORVEX_H5_MEMBER(name) decltype(&::H5##name) name;
    ORVEX_H5_FUNCTIONS(ORVEX_H5_MEMBER)
#undef ORVEX_H5_MEMBER
#define ORVEX_H5_ID_MEMBER(name, variable) hid_t name;
    ORVEX_H5_IDS(ORVEX_H5_ID_MEMBER)
#undef ORVEX_H5_ID_MEMBER
};

// Filled by h5Load; read only after it returned true.
extern H5Api h5;

// Opens the library at the first call (with its automatic error printing off, and its clean-up at
// the process's end left out after a failed write); true when every function and id is there,
// else false with the reason in *why (the same at every later call).
bool h5Load(std::string* why);
