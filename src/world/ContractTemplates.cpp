// What each template must carry for the code that copies it.
#include "world/ContractRun.h"
#include "world/WorldContract.h"

namespace world {

namespace tag = contract::tag;

namespace {

// The first root stands for the whole template, so `desc` must be set and hold at least one root.
// The NodeRef is built from a raw pointer, so the entry has to outlive it.
NodeRef RootOf(const TemplateEntry& t) {
    return {t.desc.get(), t.desc->roots.front()};
}

}  // namespace

void ContractRun::CheckPlayerBullet(const TemplateEntry& t, const std::string& role) {
    // The key joins the part a template plays with its name, so one template used as player bullet
    // and as enemy bullet is checked once under each set of rules. A later call with the same key
    // ends here, so messages carry the role text of the first caller.
    if (!checkedTemplates_.insert("player bullet " + t.name).second) return;
    NodeRef root = RootOf(t);
    const ComponentDesc* bullet = Needs(root, "BulletController", role);
    if (bullet) CheckBulletParts(root, *bullet, role);
}

void ContractRun::CheckEnemyBullet(const TemplateEntry& t, const std::string& role) {
    if (!checkedTemplates_.insert("enemy bullet " + t.name).second) return;
    NodeRef root = RootOf(t);
    const ComponentDesc* bullet = Needs(root, "BulletController", role);
    if (!bullet) return;
    CheckBulletParts(root, *bullet, role);
    if (bullet->BoolField("playerControl", false))
        Problem(root, role + " is an enemy bullet: playerControl must stay false");
    Needs(root, "TrailRenderer", role);
}

// Both bullet checks come here once they have found the BulletController; `bullet` must be that
// component of `root`, as its fields are read here.
void ContractRun::CheckBulletParts(const NodeRef& root, const ComponentDesc& bullet, const std::string& role) {
    Needs(root, "RigidBody", role);
    NeedsCollider(root, true, role);
    NeedsField(root, bullet, "hitParticle");
    if (const TemplateEntry* explosion = NeedsTemplate(root, bullet, "explosion"))
        CheckExplosion(*explosion, "template '" + explosion->name + "' (explosion of BulletController)");
}

void ContractRun::CheckExplosion(const TemplateEntry& t, const std::string& role) {
    if (!checkedTemplates_.insert("explosion " + t.name).second) return;
    NodeRef root = RootOf(t);
    if (root.get().tag != tag::Explosion) Problem(root, role + " must be tagged '" + std::string(tag::Explosion) + "'");
    NeedsCollider(root, true, role);
}

void ContractRun::CheckCoin(const TemplateEntry& t, const std::string& role) {
    if (!checkedTemplates_.insert("coin " + t.name).second) return;
    NodeRef root = RootOf(t);
    if (root.get().tag != tag::Coin) Problem(root, role + " must be tagged '" + std::string(tag::Coin) + "'");
    NeedsCollider(root, true, role);
    // Children are found by place, not by name: child 0 of the root, then child 0 of that, which
    // must carry the Label. Putting another child in front of either points the check at the wrong
    // object.
    NodeRef value = NeedsChild(root, 0, role, "it holds the value label");
    NodeRef label = NeedsChild(value, 0, role + "'s child 0", "the value label");
    Needs(label, "Label", role + "'s value label");
}

// `kind` indexes kEnemyKinds without a range check, so it must be below 4. No entry goes into
// checkedTemplates_ here, so each call runs in full.
void ContractRun::CheckEnemy(const TemplateEntry& t, size_t kind, int playerLayer, const std::string& role) {
    const EnemyKindName& k = kEnemyKinds[kind];
    NodeRef root = RootOf(t);
    if (root.get().tag != k.tag) Problem(root, role + " must be tagged '" + std::string(k.tag) + "'");
    const ComponentDesc* enemy = Needs(root, k.behaviour, role);
    Needs(root, "RigidBody", role);
    NeedsCollider(root, false, role);
    Needs(root, "SpriteRenderer", role);
    NeedsAtLeast(root, "SoundSource", 1, role);
    NodeRef gun = NeedsChild(root, 0, role, "its gun");
    Needs(gun, "SpriteRenderer", role + "'s gun");
    NeedsChild(gun, 0, role + "'s gun", "the muzzle");
    // The checks below read fields of the behaviour component and need it; those above need only
    // the object and its children.
    if (!enemy) return;

    if (const TemplateEntry* bullet = NeedsTemplate(root, *enemy, "bullet"))
        CheckEnemyBullet(*bullet, "template '" + bullet->name + "' (bullet of " + std::string(k.behaviour) + ")");
    NeedsField(root, *enemy, "deathParticle");
    if (const TemplateEntry* coin = NeedsTemplate(root, *enemy, "coin"))
        CheckCoin(*coin, "template '" + coin->name + "' (coin of " + std::string(k.behaviour) + ")");
    // The kind's row decides: EnemieB has gunCount 1, so its `gun` field only has to be given,
    // while a kind with more pictures passes its count as both the lower and the upper limit.
    if (k.gunCount > 1)
        NeedsLength(root, *enemy, k.gunField, k.gunCount, k.gunCount);
    else
        NeedsField(root, *enemy, k.gunField);

    // The sight ray must meet the player, and the walls when the player is
    // out of reach, but never the enemy's own collider.
    if (auto mask = NeedsMask(root, *enemy, "layer")) {
        std::string name = "field 'layer' of " + std::string(k.behaviour);
        // A negative playerLayer skips this test alone; the environment and own-layer tests still
        // run.
        if (playerLayer >= 0 && !mask->Contains(playerLayer))
            Problem(root, name + " must contain the player's layer " + LayerName(playerLayer));
        for (int l : EnvironmentLayers())
            if (!mask->Contains(l)) Problem(root, name + " must contain the environment's layer " + LayerName(l));
        if (mask->Contains(root.get().layer))
            Problem(root, name + " must not contain the enemy's own layer " + LayerName(root.get().layer));
    }
}

void ContractRun::CheckProp(const TemplateEntry& t, std::string_view tag, std::string_view behaviour,
                            const std::string& role) {
    NodeRef root = RootOf(t);
    if (root.get().tag != tag) Problem(root, role + " must be tagged '" + std::string(tag) + "'");
    Needs(root, behaviour, role);
    Needs(root, "SpriteRenderer", role);
    NeedsCollider(root, false, role);
}

}  // namespace world
