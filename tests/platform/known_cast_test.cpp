// The remembered cast against dynamic_cast: objects of several classes in
// turn, a target reached through a virtual base, and an object being
// destroyed.
#include "platform/known_cast.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Base {
    virtual ~Base();
    int base = 1;
};
Base::~Base() = default;

struct Other {
    virtual ~Other() = default;
    double other = 2;
};

struct Target : Base {
    int target = 3;
};

// Its Target part lies after an unrelated first base.
struct Later : Other, Target {
    int later = 4;
};

struct Sibling : Base {
    int sibling = 5;
};

// Target reached through a virtual base.
struct Shared : virtual Base {
    int shared = 6;
};
struct Diamond : Other, Shared {
    int diamond = 7;
};

// Casts itself while its destructor runs, when the object is a Watch and no
// more the class it was made as.
struct Watch : Base {
    ~Watch() override;
    std::vector<Other*>* casts = nullptr;
    std::vector<Other*>* known = nullptr;
};

Watch::~Watch()
{
    casts->push_back(dynamic_cast<Other*>(static_cast<Base*>(this)));
    known->push_back(KnownCast<Other>(static_cast<Base*>(this)));
}

struct Whole : Watch, Other {
    int whole = 8;
};

TEST(KnownCast, GivesWhatDynamicCastGivesForEachClassInTurn)
{
    std::vector<std::unique_ptr<Base>> objects;
    objects.push_back(std::make_unique<Later>());
    objects.push_back(std::make_unique<Target>());
    objects.push_back(std::make_unique<Sibling>());
    objects.push_back(std::make_unique<Later>());
    objects.push_back(std::make_unique<Base>());
    objects.push_back(std::make_unique<Later>());
    objects.push_back(std::make_unique<Later>());
    objects.push_back(std::make_unique<Sibling>());
    objects.push_back(std::make_unique<Target>());
    for (int round = 0; round < 2; ++round)
        for (const auto& object : objects) {
            Base* from = object.get();
            EXPECT_EQ(KnownCast<Target>(from), dynamic_cast<Target*>(from)) << typeid(*from).name();
            EXPECT_EQ(KnownCast<Other>(from), dynamic_cast<Other*>(from)) << typeid(*from).name();
        }
    EXPECT_EQ(KnownCast<Target>(static_cast<Base*>(nullptr)), nullptr);
}

TEST(KnownCast, ReachesATargetThroughAVirtualBase)
{
    std::vector<std::unique_ptr<Base>> objects;
    objects.push_back(std::make_unique<Diamond>());
    objects.push_back(std::make_unique<Shared>());
    objects.push_back(std::make_unique<Diamond>());
    objects.push_back(std::make_unique<Target>());
    objects.push_back(std::make_unique<Diamond>());
    for (const auto& object : objects) {
        Base* from = object.get();
        EXPECT_EQ(KnownCast<Shared>(from), dynamic_cast<Shared*>(from)) << typeid(*from).name();
        EXPECT_EQ(KnownCast<Diamond>(from), dynamic_cast<Diamond*>(from)) << typeid(*from).name();
        Other* other = dynamic_cast<Other*>(from);
        EXPECT_EQ(
            (KnownCast<Shared, Other>(other)), (other ? dynamic_cast<Shared*>(other) : nullptr));
    }
}

TEST(KnownCast, AnObjectBeingDestroyedIsCastAsWhatItIsThen)
{
    std::vector<Other*> casts;
    std::vector<Other*> known;
    auto whole = std::make_unique<Whole>();
    whole->casts = &casts;
    whole->known = &known;
    Base* asBase = whole.get();
    // Whole, as made: its Other part.
    EXPECT_EQ(KnownCast<Other>(asBase), static_cast<Other*>(whole.get()));
    // Inside Watch's destructor the same object is a Watch: no Other.
    whole.reset();
    ASSERT_EQ(casts, std::vector<Other*> { nullptr });
    EXPECT_EQ(known, casts);
}

} // namespace
