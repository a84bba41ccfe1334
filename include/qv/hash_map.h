// qv::ds::HashMap<K,V>: a fixed table of 256 buckets keyed by a 64-bit hash.
//
// A key's bucket is the low 8 bits of its hash: key.hash() for class keys
// (qv::String's cached hash), a fixed mix of the address for pointer keys.
// Keys are told apart by their stored 64-bit hash alone, so two keys with the
// same hash are one entry. Buckets keep insertion order. Nothing here reports
// failure; a failed allocation throws the allocator's exception. Not
// synchronised: the owner guards it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "qv/vector.h"

namespace qv::ds {

template <class K, class V>
class HashMap {
public:
    static constexpr unsigned kBuckets = 256;

    struct Node {
        std::uint64_t hash = 0;
        K key{};
        V value{};
    };

    HashMap() = default;

    // The 64-bit hash that identifies key.
    static std::uint64_t hashOf(K const& key) {
        if constexpr (std::is_pointer_v<K>) {
            // Addresses are aligned, so their low bits alone would crowd a few
            // buckets; the splitmix64 finaliser spreads every bit.
            std::uint64_t z = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return z ^ (z >> 31);
        } else {
            return static_cast<std::uint64_t>(key.hash());
        }
    }

    // The first node of key's bucket with key's hash, or null.
    Node* findNode(K const& key) { return find(hashOf(key)); }
    Node const* findNode(K const& key) const { return const_cast<HashMap*>(this)->find(hashOf(key)); }

    bool contains(K const& key) const { return findNode(key) != nullptr; }

    // The value stored for key, or the shared empty value; never adds key.
    V const& operator[](K const& key) const {
        Node const* node = findNode(key);
        return node ? node->value : missing();
    }

    // The value stored for key, appending {hash, key, V()} first when absent.
    V& operator[](K const& key) {
        std::uint64_t const h = hashOf(key);
        if (Node* node = find(h)) return node->value;
        Vector<Node>& bucket = m_buckets[h & (kBuckets - 1)];
        bucket.push_back(Node{h, key, V()});
        return bucket.back().value;
    }

    // Removes key's node; the rest of its bucket keeps its order. An absent
    // key changes nothing.
    void erase(K const& key) {
        std::uint64_t const h = hashOf(key);
        Vector<Node>& bucket = m_buckets[h & (kBuckets - 1)];
        for (std::uint64_t i = 0; i < bucket.size(); ++i) {
            if (bucket[i].hash == h) {
                bucket.erase_at(i);
                return;
            }
        }
    }

    // Every key, bucket 0 to 255, each bucket in insertion order.
    Vector<K> keys() const {
        Vector<K> out;
        std::uint64_t const n = size();
        if (n == 0) return out;
        out.reserve(n);
        for (Vector<Node> const& bucket : m_buckets)
            for (Node const& node : bucket) out.push_back(node.key);
        return out;
    }

    // Number of entries.
    std::uint64_t size() const {
        std::uint64_t n = 0;
        for (Vector<Node> const& bucket : m_buckets) n += bucket.size();
        return n;
    }

    // The empty value answered for absent keys. Never destroyed, so lookups
    // stay valid while other statics are torn down at exit.
    static V const& missing() {
        static V const* const s_v = new V();
        return *s_v;
    }

private:
    Node* find(std::uint64_t h) {
        Vector<Node>& bucket = m_buckets[h & (kBuckets - 1)];
        for (Node& node : bucket)
            if (node.hash == h) return &node;
        return nullptr;
    }

    Vector<Node> m_buckets[kBuckets];
};

} // namespace qv::ds
