#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "qv/refcounted.h"

namespace {

// What happened to one probe body, kept outside it so it can be read after
// the body is gone.
struct Events {
    int refs = 0;
    int destroyed = 0;
};

// A body that mirrors its reference count into Events and counts its own
// destruction. The mirror is updated before the base may delete the body.
class Probe : public qv::RefCounted {
public:
    explicit Probe(Events& e) : m_events(e) {}
    ~Probe() override { ++m_events.destroyed; }
    void incRef() override {
        ++m_events.refs;
        RefCounted::incRef();
    }
    void decRef() override {
        --m_events.refs;
        RefCounted::decRef();
    }

private:
    Events& m_events;
};

// The two handle bases the library uses, each with a probe body.
template <class Base>
class Handle : public qv::RefersTo<Base> {
public:
    using BaseType = Base;
    Handle() = default;
    explicit Handle(Events& e) : qv::RefersTo<Base>(new Probe(e)) {}
    Base* get() const { return this->body; }
};

template <class H>
class HandleTest : public ::testing::Test {};
using HandleKinds = ::testing::Types<Handle<qv::IRefCounted>, Handle<qv::RefCounted>>;
struct HandleNames {
    template <class H>
    static std::string GetName(int) {
        return std::is_same_v<typename H::BaseType, qv::IRefCounted> ? "IRefCounted" : "RefCounted";
    }
};
TYPED_TEST_SUITE(HandleTest, HandleKinds, HandleNames);

// The base the library's bodies rely on: a 32-bit count behind the table pointer.
static_assert(sizeof(qv::RefCounted) == 2 * sizeof(void*), "table pointer and a 32-bit count");
static_assert(std::has_virtual_destructor_v<qv::RefersTo<qv::RefCounted>>);
static_assert(!std::is_copy_constructible_v<qv::RefCounted>);

TYPED_TEST(HandleTest, NewHandleHoldsTheOnlyReference) {
    Events e;
    {
        TypeParam h(e);
        EXPECT_EQ(e.refs, 1);
        EXPECT_NE(h.get(), nullptr);
    }
    EXPECT_EQ(e.refs, 0);
    EXPECT_EQ(e.destroyed, 1);
}

// Each row runs on a fresh handle h of a fresh body and states the reference
// count and destruction count right after, and the destruction count once
// every handle of the row is gone.
template <class H>
struct Scenario {
    char const* name;
    std::function<void(H& h, Events& mine, Events& other)> run;
    int refsAfter;
    int destroyedAfter;
};

TYPED_TEST(HandleTest, CountsThroughCopiesAndAssignments) {
    using H = TypeParam;
    Scenario<H> const rows[] = {
        {"two copies, then both destroyed",
         [](H& h, Events&, Events&) {
             H a(h);
             H b(a);
             EXPECT_EQ(a.get(), h.get());
             EXPECT_EQ(b.get(), h.get());
         },
         1, 0},
        {"self-assignment",
         [](H& h, Events&, Events&) {
             H& alias = h;
             h = alias;
         },
         1, 0},
        {"self-assignment while a copy exists",
         [](H& h, Events& mine, Events&) {
             H copy(h);
             H& alias = copy;
             copy = alias;
             EXPECT_EQ(mine.refs, 2);
             EXPECT_EQ(copy.get(), h.get());
         },
         1, 0},
        {"assigning a handle of the same body",
         [](H& h, Events& mine, Events&) {
             H copy(h);
             copy = h;
             h = copy;
             EXPECT_EQ(mine.refs, 2);
             EXPECT_EQ(copy.get(), h.get());
         },
         1, 0},
        {"rebinding to another body releases the old one at once",
         [](H& h, Events&, Events& other) {
             H next(other);
             h = next;
             EXPECT_EQ(other.refs, 2);
         },
         0, 1},
        {"assigning a null handle releases the body",
         [](H& h, Events&, Events&) {
             H empty;
             h = empty;
             EXPECT_EQ(h.get(), nullptr);
         },
         0, 1},
        {"copies outlive the handle they came from",
         [](H& h, Events&, Events&) {
             auto* kept = new H(h);
             h = H();
             delete kept;
         },
         0, 1},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Events e, other;
        {
            H h(e);
            row.run(h, e, other);
            EXPECT_EQ(e.refs, row.refsAfter);
            EXPECT_EQ(e.destroyed, row.destroyedAfter);
        }
        EXPECT_EQ(e.refs, 0);
        EXPECT_EQ(e.destroyed, 1);
        EXPECT_EQ(other.refs, 0);
        EXPECT_LE(other.destroyed, 1);
    }
}

TYPED_TEST(HandleTest, BodyGoesAtTheLastOfThreeDestructions) {
    Events e;
    auto* first = new TypeParam(e);
    auto* second = new TypeParam(*first);
    auto* third = new TypeParam(*second);
    delete first;
    delete third;
    EXPECT_EQ(e.destroyed, 0);
    delete second;
    EXPECT_EQ(e.destroyed, 1);
}

TYPED_TEST(HandleTest, NullHandleCopiesTheNullPointer) {
    TypeParam empty;
    TypeParam copy(empty);
    EXPECT_EQ(copy.get(), nullptr);
    copy = empty;
    EXPECT_EQ(copy.get(), nullptr);
    // Destroying both does nothing; a sanitizer or crash would show otherwise.
}

// Handles sharing one body are copied and destroyed on many threads at once:
// the count must neither lose an update nor free the body early.
TYPED_TEST(HandleTest, CopiesOnManyThreadsDestroyTheBodyOnce) {
    struct Counted : qv::RefCounted {
        explicit Counted(std::atomic<int>& d) : destroyed(d) {}
        ~Counted() override { destroyed.fetch_add(1); }
        std::atomic<int>& destroyed;
    };
    using Ref = qv::RefersTo<typename TypeParam::BaseType>;

    std::atomic<int> destroyed{0};
    {
        Ref h(new Counted(destroyed));
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([h] {
                for (int i = 0; i < 20000; ++i) {
                    Ref a(h);
                    Ref b;
                    b = a;
                    a = Ref();
                }
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(destroyed.load(), 0);
    }
    EXPECT_EQ(destroyed.load(), 1);
}

} // namespace
