#include "qv/typed_vectors.h"

#include <type_traits>

#include "containers/type_table.h"

namespace qv::ds {

namespace {

template <class E>
constexpr std::uint64_t componentSize() {
    if constexpr (std::is_class_v<E>)
        return sizeof(typename E::component_type);
    else
        return sizeof(E);
}

} // namespace

// Every class's element type must have the size and component size that its
// view's type code announces; a wrong row fails to compile here.
#define QV_DS_CHECK_CLASS(Name, Code, ...)                                                         \
    static_assert(sizeof(__VA_ARGS__) == qv::impl::kTypeTable[BufRef::Code].size,                  \
                  #Name ": element size differs from its type code");                              \
    static_assert(BufRef::Code == BufRef::Null ||                                                  \
                      componentSize<__VA_ARGS__>() == qv::impl::kTypeTable[BufRef::Code].elemSize, \
                  #Name ": component size differs from its type code");                            \
    static_assert(sizeof(Name) == sizeof(RefersTo<RefCounted>), #Name " adds no data");
QV_DS_TYPED_VECTOR_LIST(QV_DS_CHECK_CLASS, QV_DS_CHECK_CLASS)
#undef QV_DS_CHECK_CLASS

#define QV_DS_BODY(Name, Code, ...) template class impl::Vector<__VA_ARGS__>;
#define QV_DS_NO_BODY(Name, Code, ...)
QV_DS_TYPED_VECTOR_LIST(QV_DS_BODY, QV_DS_NO_BODY)
#undef QV_DS_BODY
#undef QV_DS_NO_BODY

} // namespace qv::ds
