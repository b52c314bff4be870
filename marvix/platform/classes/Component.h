#pragma once

#include <marvix/platform/base/Scope.h>
#include <marvix/platform/base/Set.h>
#include <marvix/platform/classes/Object.h>

#include <vector>

namespace marvix {

enum class TComponentFlag { csDesigning, csDestroying };
using TComponentState = Set<TComponentFlag>;

enum class TOperation { opInsert, opRemove };

/// An object that can own others of its kind, and be told when one that it links to goes away.
///
/// A component works on the stack, as a member, or on the heap. An owner deletes the components
/// that it still has when it is destroyed, so one that would outlive its owner is made with `new`.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;

    ReadOnly<TComponent*> Owner = Getter<&TComponent::FOwner>(this);
    ReadOnly<TComponentState> ComponentState = Getter<&TComponent::FState>(this);

    [[nodiscard]] bool IsDestroying() const { return FState.Has(TComponentFlag::csDestroying); }

    /// For a form designer. Design mode passes to owned components, present and future.
    void SetDesigning(bool designing);

    /// From now on, each of the two components hears of the other's end through Notification.
    void FreeNotification(TComponent* other);

    /// Expires when the component has been destroyed.
    [[nodiscard]] std::weak_ptr<const void> WatchLifetime() const { return FLifetime.Watch(); }

protected:
    /// The first statement of every component's destructor. It sets csDestroying and tells linked
    /// components to let go while this one is still whole, so they may call it one last time.
    void BeforeDestruction();

    /// opInsert: `component` is now owned by this one. opRemove: it is about to be destroyed.
    virtual void Notification(TComponent* component, TOperation operation);

private:
    void SetFlag(TComponentFlag flag, bool value);

    TComponent* FOwner;
    TComponentState FState;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FLinked;
    Lifetime FLifetime;
};

}  // namespace marvix
