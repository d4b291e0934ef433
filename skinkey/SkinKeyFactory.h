#pragma once
/*
 * The boundary of libSkinKey.so, as a host sees it. Plain C so that any host can load the
 * library with dlopen/QLibrary and resolve the four entry points by name.
 *
 *   int32_t DllRegisterServer(void);
 *       Writes the class record of "SkinKeyLib.SkinKey" and its type library into the
 *       registry. S_OK; SELFREG_E_CLASS or SELFREG_E_TYPELIB when that part cannot be
 *       written (nothing is left registered then).
 *   int32_t DllUnregisterServer(void);
 *       Removes what DllRegisterServer wrote. S_OK (also when nothing was registered),
 *       or SELFREG_E_CLASS or SELFREG_E_TYPELIB for the part that could not be removed.
 *   int32_t DllGetClassObject(const SkinKeyGuid *clsid, const SkinKeyGuid *iid, void **out);
 *       For SKINKEY_CLSID and IID IUnknown or IClassFactory: *out = a SkinKeyClassFactory
 *       with one reference for the caller, S_OK. Another class: CLASS_E_CLASSNOTAVAILABLE;
 *       another interface: E_NOINTERFACE; a null argument: E_INVALIDARG (E_POINTER for out).
 *   int32_t DllCanUnloadNow(void);
 *       S_OK while no SkinKey object and no server lock exists, else S_FALSE.
 *
 * A SkinKey object is a QWidget (class SkinKey, skinkey/SkinKey.h). Its properties are Qt
 * properties, its events Qt signals; it is owned by its parent widget like any other.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t SkinKeyResult;

#ifndef S_OK
#define S_OK ((SkinKeyResult)0x00000000)
#endif
#ifndef S_FALSE
#define S_FALSE ((SkinKeyResult)0x00000001)
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((SkinKeyResult)0x80004002)
#endif
#ifndef E_POINTER
#define E_POINTER ((SkinKeyResult)0x80004003)
#endif
#ifndef E_FAIL
#define E_FAIL ((SkinKeyResult)0x80004005)
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY ((SkinKeyResult)0x8007000E)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((SkinKeyResult)0x80070057)
#endif
#ifndef CLASS_E_CLASSNOTAVAILABLE
#define CLASS_E_CLASSNOTAVAILABLE ((SkinKeyResult)0x80040111)
#endif
#ifndef SELFREG_E_TYPELIB
#define SELFREG_E_TYPELIB ((SkinKeyResult)0x80040200)
#endif
#ifndef SELFREG_E_CLASS
#define SELFREG_E_CLASS ((SkinKeyResult)0x80040201)
#endif

/* Same layout as a Windows GUID. */
typedef struct SkinKeyGuid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} SkinKeyGuid;

/* The class id of SkinKey, as registered: {0C208B66-FD74-4FEE-AF4C-B1DB56627F5D}. */
#define SKINKEY_CLSID_TEXT "{0C208B66-FD74-4FEE-AF4C-B1DB56627F5D}"
/* clang-format off */
#define SKINKEY_CLSID_INIT \
    { 0x0C208B66u, 0xFD74u, 0x4FEEu, { 0xAFu, 0x4Cu, 0xB1u, 0xDBu, 0x56u, 0x62u, 0x7Fu, 0x5Du } }
/* IUnknown {00000000-0000-0000-C000-000000000046}, IClassFactory {00000001-...}. */
#define SKINKEY_IID_IUNKNOWN_INIT \
    { 0x00000000u, 0x0000u, 0x0000u, { 0xC0u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x46u } }
#define SKINKEY_IID_ICLASSFACTORY_INIT \
    { 0x00000001u, 0x0000u, 0x0000u, { 0xC0u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x46u } }
/* clang-format on */

#define SKINKEY_PROGID "SkinKeyLib.SkinKey"

/*
 * The class factory handed out by DllGetClassObject. Call its functions with the factory
 * itself as `self`.
 *   AddRef / Release: reference count of the factory (it lives in the library; keep a
 *       server lock or a SkinKey object if the library must stay loaded).
 *   CreateInstance: creates a SkinKey widget; `parent` is the QWidget * that will own it
 *       (may be null); *widget receives the QWidget *. S_OK, E_POINTER, or E_FAIL
 *       when the program has no QApplication.
 *   LockServer: lock != 0 adds a server lock, 0 removes one. S_OK.
 */
typedef struct SkinKeyClassFactory SkinKeyClassFactory;
struct SkinKeyClassFactory {
    uint32_t (*AddRef)(SkinKeyClassFactory *self);
    uint32_t (*Release)(SkinKeyClassFactory *self);
    SkinKeyResult (*CreateInstance)(SkinKeyClassFactory *self, void *parent, void **widget);
    SkinKeyResult (*LockServer)(SkinKeyClassFactory *self, int lock);
};

/* The entry points, as resolved by name. */
typedef SkinKeyResult (*SkinKeyDllRegisterServer)(void);
typedef SkinKeyResult (*SkinKeyDllUnregisterServer)(void);
typedef SkinKeyResult (*SkinKeyDllGetClassObject)(const SkinKeyGuid *clsid, const SkinKeyGuid *iid,
                                                  void **out);
typedef SkinKeyResult (*SkinKeyDllCanUnloadNow)(void);

#ifdef __cplusplus
}
#endif
