#pragma once
// The pop-up over a fluffy whose happiness can be collected, and the hearts and stars that
// fly into the counters. What a flyer carries is in the record before it takes off, so a
// game killed with flyers in the air keeps it; landing only shows it on the counter.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Math.h"
#include "game/core/GameServices.h"

namespace game {

class HappinessPopUp : public engine::Behaviour {
public:
    int fluffyNum = 0;

    void CollectHappiness();
    void SetActiveFalse();
    bool Collected() const { return collected_; }
    static void Describe(engine::ClassBuilder<HappinessPopUp>& c);

    // Run-time, for the island's layout: the point over its fluffy where it was made, and
    // whether it waits unseen (untappable, untagged) for room on a crowded island.
    engine::Vec3 home;
    bool Waiting() const { return waiting_; }
    void SetWaiting(bool waiting);

private:
    bool collected_ = false;
    bool waiting_ = false;
    // The island's record of its fluffies, the hearts it sends and the island it stands on.
    Uses<SavedRecord, IslandOnScreen> uses_;
};

// Shared flight of hearts and stars: from a little off the start point to the counter, landing
// nine tenths of the way there.
class Flyer : public engine::Behaviour {
public:
    // Held unseen at its start for this long before it flies (the stars of a purchase).
    void HoldFor(float seconds) { hold_ = seconds; }
    // What it carries, already in the record: the counter of the main scene it was made for
    // shows it on landing (or when the flyer goes without landing), while that scene lives. A
    // flyer that carries nothing shows nothing.
    void Carry(int amount);

    void OnFirstRun() override;
    void OnFrame() override;
    void OnDestroyed() override;

protected:
    virtual engine::Vec2 SpeedRange() const = 0;
    virtual engine::GameObject* Target() const = 0;
    virtual void Land() = 0;

    // It carries something and the main scene it carries to is there.
    bool Carrying() const { return carrying_ && uses_; }
    int Amount() const { return amount_; }
    // Progress that shows what it carries, and the counters and sounds.
    Uses<IslandProgress, SceneParts> uses_;

    engine::Vec3 pos;
    float timer = 0;
    engine::Vec3 startPos;
    float randNum = 1;

private:
    bool landed_ = false;
    bool flying_ = false;
    float hold_ = 0;
    engine::Vec3 scale_{1, 1, 1};
    bool carrying_ = false;
    int amount_ = 0;
};

class Heart : public Flyer {
public:
    // The sound played as the heart reaches the counter.
    std::string landSound;
    static void Describe(engine::ClassBuilder<Heart>& c);

protected:
    engine::Vec2 SpeedRange() const override { return {0.8f, 1.5f}; }
    engine::GameObject* Target() const override;
    void Land() override;
};

class Star : public Flyer {
public:
    static void Describe(engine::ClassBuilder<Star>& c);

protected:
    engine::Vec2 SpeedRange() const override { return {1.0f, 2.0f}; }
    engine::GameObject* Target() const override;
    void Land() override;
};

}  // namespace game
