#include <marvix/platform/classes/Component.h>

#include <algorithm>

namespace marvix {

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
    if (!owner) return;
    owner->FComponents.push_back(this);
    SetDesigning(owner->FState.Has(TComponentFlag::csDesigning));
    owner->Notification(this, TOperation::opInsert);
}

TComponent::~TComponent() {
    BeforeDestruction();
    while (!FComponents.empty()) delete FComponents.back();
    if (FOwner) {
        std::erase(FOwner->FComponents, this);
        FOwner->Notification(this, TOperation::opRemove);
    }
}

void TComponent::BeforeDestruction() {
    SetFlag(TComponentFlag::csDestroying, true);
    // One at a time: a notified component may destroy others that are on the list.
    while (!FLinked.empty()) {
        TComponent* const other = FLinked.back();
        FLinked.pop_back();
        std::erase(other->FLinked, this);
        other->Notification(this, TOperation::opRemove);
    }
}

void TComponent::SetDesigning(bool designing) {
    SetFlag(TComponentFlag::csDesigning, designing);
}

void TComponent::SetFlag(TComponentFlag flag, bool value) {
    value ? FState.Include(flag) : FState.Exclude(flag);
    for (TComponent* owned : FComponents) owned->SetFlag(flag, value);
}

void TComponent::FreeNotification(TComponent* other) {
    if (other == this || std::ranges::count(FLinked, other) != 0) return;
    FLinked.push_back(other);
    other->FLinked.push_back(this);
}

void TComponent::Notification(TComponent*, TOperation) {}

}  // namespace marvix
