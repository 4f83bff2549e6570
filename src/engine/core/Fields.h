#pragma once
// What a scene file may set on a component: each component kind declares its
// fields and its button-callable operations by name.
//
//   static void Declare(engine::Declaration<PlayerController>& d) {
//       d.Field("speed", &PlayerController::speed);
//       d.Field("radius", &CircleCollider::radius).Size(limits::kLongest);
//       d.Field("volume", &SoundSource::volume).Within(0, 1);
//       d.Operation("RiseWithCoin", &PlayerController::RiseWithCoin);
//   }
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Picture.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace engine {

// Some kinds share one FieldValue alternative: Number and Integer both travel as double, Component
// as ObjectRef, and ComponentList as a vector of ObjectRef. So the kind, not the type held by the
// variant, tells a whole number from a fraction or an object from a component on it.
enum class FieldKind {
    Number,
    Integer,
    Bool,
    Text,
    Vec2,
    Vec3,
    Color,
    Template,
    TemplateList,
    Object,
    ObjectList,
    Component,
    ComponentList,
    Picture,
    PictureList,
    Mask,
};
const char* FieldKindName(FieldKind kind);

using FieldValue = std::variant<double, bool, std::string, Vec2, Vec3, Color, Template, std::vector<Template>,
                                ObjectRef, std::vector<ObjectRef>, Picture, std::vector<Picture>, LayerMask>;

struct FieldSpec {
    std::string name;
    FieldKind kind;
    std::string componentKind;  // for Component / ComponentList: the kind looked for
    // Applies the value; returns an error message, empty on success.
    std::function<std::string(engine::Component&, const FieldValue&)> set;
    // A size: every number of the value must be above 0.
    bool positive = false;
    // Every number of the value lies from `least` to `most`: what the field
    // means (a volume, an opacity) or what the physics and the screen hold.
    double least = -std::numeric_limits<double>::infinity();
    double most = std::numeric_limits<double>::infinity();

    // A length, a radius or a font size: above 0 and at most `largest`.
    FieldSpec& Size(double largest) {
        positive = true;
        most = largest;
        return *this;
    }
    FieldSpec& Within(double low, double high) {
        least = low;
        most = high;
        return *this;
    }
};

class ComponentRegistry;

// What a field with its own JSON shape may ask of the loader while it is read
// (after every object of the file exists).
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // The object at a path within the file being loaded; empty when none.
    virtual ObjectRef Resolve(std::string_view path) const = 0;
    virtual const ComponentRegistry& registry() const = 0;
};

// A field that parses its own JSON value (animation states, button bindings).
struct CustomFieldSpec {
    std::string name;
    // Returns an error message, empty on success.
    std::function<std::string(engine::Component&, const nlohmann::json&, const LoadContext&)> parse;
};

struct OperationSpec {
    std::string name;
    bool takesInt = false;
    // Takes an int in both cases; when takesInt is false the wrapper drops it, so the number
    // passed has no effect.
    std::function<void(engine::Component&, int)> call;
};

struct ComponentType {
    std::string name;
    // std::type_index has no default constructor, so void fills the slot until
    // ComponentRegistry::Add writes the real type.
    std::type_index type = typeid(void);
    std::function<engine::Component&(SceneObject&)> add;
    std::vector<FieldSpec> fields;
    std::vector<OperationSpec> operations;
    std::vector<CustomFieldSpec> customFields;
    // Searches in declaration order, so the first of two equal names wins. The result points into
    // the vector and holds only while no entry is added; null means the name is not declared.
    const CustomFieldSpec* FindCustomField(std::string_view n) const {
        for (auto& f : customFields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const FieldSpec* FindField(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const OperationSpec* FindOperation(std::string_view n) const {
        for (auto& o : operations)
            if (o.name == n) return &o;
        return nullptr;
    }
};

template <class T>
class Declaration {
public:
    Declaration(ComponentType& type, const ComponentRegistry& registry) : type_(type), registry_(registry) {}

    // The returned reference points into the fields vector, which the next declaration may
    // reallocate, so set extras such as positive in the same statement.
    FieldSpec& Field(std::string name, float T::*m) {
        return Plain<double>(name, FieldKind::Number, [m](T& t, double v) { t.*m = static_cast<float>(v); });
    }
    // The cast cuts toward zero, so 2.7 is stored as 2 and -2.7 as -2; the value must lie within
    // the range of int.
    FieldSpec& Field(std::string name, int T::*m) {
        return Plain<double>(name, FieldKind::Integer, [m](T& t, double v) { t.*m = static_cast<int>(v); });
    }
    FieldSpec& Field(std::string name, bool T::*m) {
        return Plain<bool>(name, FieldKind::Bool, [m](T& t, bool v) { t.*m = v; });
    }
    FieldSpec& Field(std::string name, std::string T::*m) {
        return Plain<std::string>(name, FieldKind::Text, [m](T& t, const std::string& v) { t.*m = v; });
    }
    FieldSpec& Field(std::string name, engine::Vec2 T::*m) {
        return Plain<engine::Vec2>(name, FieldKind::Vec2, [m](T& t, engine::Vec2 v) { t.*m = v; });
    }
    FieldSpec& Field(std::string name, engine::Vec3 T::*m) {
        return Plain<engine::Vec3>(name, FieldKind::Vec3, [m](T& t, engine::Vec3 v) { t.*m = v; });
    }
    FieldSpec& Field(std::string name, engine::Color T::*m) {
        return Plain<engine::Color>(name, FieldKind::Color, [m](T& t, engine::Color v) { t.*m = v; });
    }
    FieldSpec& Field(std::string name, engine::Template T::*m) {
        return Plain<engine::Template>(name, FieldKind::Template, [m](T& t, const engine::Template& v) { t.*m = v; });
    }
    FieldSpec& Field(std::string name, std::vector<engine::Template> T::*m) {
        return Plain<std::vector<engine::Template>>(name, FieldKind::TemplateList,
                                                    [m](T& t, const std::vector<engine::Template>& v) { t.*m = v; });
    }
    FieldSpec& Field(std::string name, ObjectRef T::*m) {
        return Plain<ObjectRef>(name, FieldKind::Object, [m](T& t, const ObjectRef& v) { t.*m = v; });
    }
    FieldSpec& Field(std::string name, std::vector<ObjectRef> T::*m) {
        return Plain<std::vector<ObjectRef>>(name, FieldKind::ObjectList,
                                             [m](T& t, const std::vector<ObjectRef>& v) { t.*m = v; });
    }
    FieldSpec& Field(std::string name, engine::Picture T::*m) {
        return Plain<engine::Picture>(name, FieldKind::Picture, [m](T& t, const engine::Picture& v) { t.*m = v; });
    }
    FieldSpec& Field(std::string name, std::vector<engine::Picture> T::*m) {
        return Plain<std::vector<engine::Picture>>(name, FieldKind::PictureList,
                                                   [m](T& t, const std::vector<engine::Picture>& v) { t.*m = v; });
    }
    FieldSpec& Field(std::string name, LayerMask T::*m) {
        return Plain<LayerMask>(name, FieldKind::Mask, [m](T& t, LayerMask v) { t.*m = v; });
    }

    // A reference to a component of kind C on the object at a path.
    template <class C>
    void Field(std::string name, Ref<C> T::*m) {
        FieldSpec f{name, FieldKind::Component, KindName<C>(), {}};
        // Copied into the callback because f is moved away below and the message needs the name
        // long after this call has returned.
        std::string kind = f.componentKind;
        f.set = [m, kind](engine::Component& c, const FieldValue& v) -> std::string {
            auto& obj = std::get<ObjectRef>(v);
            C* comp = obj ? obj->template Get<C>() : nullptr;
            // An empty reference and an object without the component both end here, before the
            // member is written; the empty one shows as '?' because it has no object to ask for a
            // path.
            if (!comp) return "object '" + (obj ? obj->Path() : std::string("?")) + "' has no " + kind;
            static_cast<T&>(c).*m = obj->template GetRef<C>();
            return {};
        };
        type_.fields.push_back(std::move(f));
    }
    template <class C>
    void Field(std::string name, std::vector<Ref<C>> T::*m) {
        FieldSpec f{name, FieldKind::ComponentList, KindName<C>(), {}};
        std::string kind = f.componentKind;
        f.set = [m, kind](engine::Component& c, const FieldValue& v) -> std::string {
            // Built aside and stored only when complete: if the second of three objects lacks the
            // component, the member keeps its old list.
            std::vector<Ref<C>> out;
            for (auto& obj : std::get<std::vector<ObjectRef>>(v)) {
                C* comp = obj ? obj->template Get<C>() : nullptr;
                if (!comp) return "object '" + (obj ? obj->Path() : std::string("?")) + "' has no " + kind;
                out.push_back(obj->template GetRef<C>());
            }
            static_cast<T&>(c).*m = std::move(out);
            return {};
        };
        type_.fields.push_back(std::move(f));
    }

    // A field with its own JSON shape; `parse` returns an error message or "".
    template <class F>
    void Custom(std::string name, F parse) {
        type_.customFields.push_back(
            {std::move(name),
             [parse](engine::Component& c, const nlohmann::json& j, const LoadContext& ctx) -> std::string {
                 return parse(static_cast<T&>(c), j, ctx);
             }});
    }

    // The signature of the member pointer picks between the two overloads, and that choice also
    // sets takesInt.
    void Operation(std::string name, void (T::*op)()) {
        type_.operations.push_back(
            {std::move(name), false, [op](engine::Component& c, int) { (static_cast<T&>(c).*op)(); }});
    }
    void Operation(std::string name, void (T::*op)(int)) {
        type_.operations.push_back(
            {std::move(name), true, [op](engine::Component& c, int a) { (static_cast<T&>(c).*op)(a); }});
    }

private:
    template <class C>
    std::string KindName() const;

    // V must be the variant alternative that carries this kind, not the member's own type: an int
    // member passes double here, and the apply callback does the narrowing.
    template <class V, class F>
    FieldSpec& Plain(std::string name, FieldKind kind, F apply) {
        type_.fields.push_back(
            {std::move(name), kind, {}, [apply](engine::Component& c, const FieldValue& v) -> std::string {
                 apply(static_cast<T&>(c), std::get<V>(v));
                 return {};
             }});
        return type_.fields.back();
    }
    ComponentType& type_;
    const ComponentRegistry& registry_;
};

// Every component kind a scene file may name.
class ComponentRegistry {
public:
    template <class T>
    void Add(std::string name) {
        auto type = std::make_unique<ComponentType>();
        type->name = name;
        type->type = typeid(T);
        type->add = [](SceneObject& o) -> engine::Component& { return o.Add<T>(); };
        // T enters byType_ only after Declare returns, so a class with a reference to its own kind
        // doesn't find itself in KindName and gets the fallback name.
        Declaration<T> d(*type, *this);
        T::Declare(d);
        byType_[typeid(T)] = type.get();
        // Moving the owner leaves the ComponentType at its address, so the raw pointer just put in
        // byType_ stays good. Use a name for one type only: a second Add under it replaces and
        // destroys the earlier record.
        byName_[name] = std::move(type);
    }
    const ComponentType* Find(std::string_view name) const {
        // The map's default comparator takes only std::string keys, hence the temporary copy.
        auto it = byName_.find(std::string(name));
        return it == byName_.end() ? nullptr : it->second.get();
    }
    const ComponentType* Find(std::type_index t) const {
        auto it = byType_.find(t);
        return it == byType_.end() ? nullptr : it->second;
    }
    // Matches the exact type: a class derived from a registered kind gives null unless it is
    // registered itself.
    const ComponentType* Of(const engine::Component& c) const { return Find(typeid(c)); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& [n, _] : byName_) out.push_back(n);
        return out;
    }

private:
    // Owns the records; byType_ only points at them. Being ordered, it also makes Names() return
    // sorted names.
    std::map<std::string, std::unique_ptr<ComponentType>> byName_;
    std::map<std::type_index, ComponentType*> byType_;
};

// Defined down here because it calls Find, which needs the complete ComponentRegistry.
template <class T>
template <class C>
std::string Declaration<T>::KindName() const {
    // Names resolve when the referenced kind is registered first; else a
    // readable fallback is used in messages.
    if (auto* t = registry_.Find(typeid(C))) return t->name;
    return typeid(C).name();
}

}  // namespace engine
