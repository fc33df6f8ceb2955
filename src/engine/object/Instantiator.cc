// Instantiator: the copy is built inactive (so no hook runs while it is half made), its references
// remapped, then given the original's active flag.
#include "kestrel/engine/object/Instantiator.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/object/World.h"

namespace Engine
{

namespace
{

using CopyMap = std::unordered_map<const Object*, Object*>;

// Copies a game object tree in three passes that must run in order on one Copier. CopyTree makes
// the objects and components, records each original with its copy in m_Map, and queues field
// values, poses and objects to activate. SetFields then writes the queued values, swapping
// references through that map, which is complete only once the whole tree has been walked.
// Activate comes last, so hooks that run on activation find the fields and poses already set.
struct PendingField
{
    Ref<Component> target;
    // Points into the registered type's own field list, which must stay in place until SetFields
    // has run.
    const FieldInfo* field;
    FieldValue value;
};

struct PendingPose
{
    Ref<Transform> target;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// Serves a single copy: the map and queues are not cleared, and SetFields moves the queued values
// out, so it can run only once.
class Copier
{
public:
    GameObject* CopyTree(const GameObject& original, Transform* parent, std::string name, bool active)
    {
        detail::World& world = detail::World::Get();
        GameObject* copy = world.NewGameObject(std::move(name), world.activeScene(), false);
        copy->SetTag(original.tag());
        copy->SetLayer(original.layer());
        m_Map[&original] = copy;
        if (parent)
        {
            copy->transform()->SetParent(parent, false);
        }
        // The transform first: a RectTransform replaces the copy's plain one.
        for (int i = 0; i < original.componentCount(); ++i)
        {
            const Component* component = original.GetComponentAt(i);
            // typeid on the dereferenced component yields its most derived class, so a subclass is
            // looked up as itself and not as its base.
            const ComponentType* type = TypeRegistry::Find(std::type_index(typeid(*component)));
            if (!type)
            {
                // A skipped component gets no map entry, so references to it keep pointing at the
                // original and Mapped returns null for it.
                continue;
            }
            Component* made = type->AddTo(*copy);
            m_Map[component] = made;
            if (auto* behaviour = dynamic_cast<const Behaviour*>(component))
            {
                static_cast<Behaviour*>(made)->SetEnabled(behaviour->enabled());
            }
            for (const FieldInfo& field : type->fields())
            {
                // The value is read now but may still name originals; it stays queued until
                // SetFields can remap it.
                m_Fields.push_back({Ref<Component>(made), &field, field.get(*component)});
            }
        }
        // Taken after the component loop, since adding a transform class may have replaced the
        // transform the copy started with.
        m_Poses.push_back({Ref<Transform>(copy->transform()), original.transform()->localPosition(),
                           original.transform()->localRotation(), original.transform()->localScale()});
        for (Transform* child : original.transform()->children())
        {
            const GameObject* source = child->gameObject();
            CopyTree(*source, copy->transform(), source->name(), source->activeSelf());
        }
        if (active)
        {
            // Queued after the recursion: an active root A with active children B and C gives the
            // order B, C, A. Objects whose original is inactive are left out and stay inactive.
            m_ToActivate.push_back(copy);
        }
        return copy;
    }

    // Fields are set once every copy exists, so references inside the tree can be remapped. The
    // pose goes last and exactly: its rotation field is Euler angles, which would round it.
    void SetFields()
    {
        for (PendingField& pending : m_Fields)
        {
            if (pending.target)
            {
                pending.field->set(*pending.target, Remap(std::move(pending.value)));
            }
        }
        for (const PendingPose& pose : m_Poses)
        {
            if (Transform* t = pose.target.Get())
            {
                t->SetLocalPosition(pose.position);
                t->SetLocalRotation(pose.rotation);
                t->SetLocalScale(pose.scale);
            }
        }
    }

    // Children first: the root goes last, and with it the whole copy wakes up.
    void Activate()
    {
        for (const Ref<GameObject>& go : m_ToActivate)
        {
            if (go)
            {
                go->SetActive(true);
            }
        }
    }

    // Null when the original was not copied. A null argument gives null too, as only real objects
    // are used as keys.
    Object* Mapped(const Object* original) const
    {
        auto found = m_Map.find(original);
        return found == m_Map.end() ? nullptr : found->second;
    }

private:
    // Swaps a reference only when its target was copied: a list of an inner object, an outer
    // object and null becomes the inner object's copy, the same outer object and null. Records are
    // handled by calling this again on each sub-field value, so references nested in them are
    // covered; other kinds of value pass through unchanged.
    FieldValue Remap(FieldValue value) const
    {
        if (auto* object = std::get_if<Object*>(&value))
        {
            if (Object* copy = Mapped(*object))
            {
                *object = copy;
            }
        }
        else if (auto* list = std::get_if<std::vector<Object*>>(&value))
        {
            for (Object*& entry : *list)
            {
                if (Object* copy = Mapped(entry))
                {
                    entry = copy;
                }
            }
        }
        else if (auto* records = std::get_if<std::vector<FieldRecord>>(&value))
        {
            for (FieldRecord& record : *records)
            {
                for (auto& entry : record.values)
                {
                    entry.second = Remap(std::move(entry.second));
                }
            }
        }
        return value;
    }

    CopyMap m_Map;
    std::vector<PendingField> m_Fields;
    std::vector<PendingPose> m_Poses;
    std::vector<Ref<GameObject>> m_ToActivate;
};

}  // namespace

GameObject* Instantiator::Instantiate(const GameObject& original, Transform* parent)
{
    Copier copier;
    GameObject* copy = copier.CopyTree(original, parent, original.name() + "(Clone)", original.activeSelf());
    copier.SetFields();
    copier.Activate();
    return copy;
}

Component* Instantiator::Instantiate(const Component& original, Transform* parent)
{
    Copier copier;
    const GameObject& source = *original.gameObject();
    GameObject* copy = copier.CopyTree(source, parent, source.name() + "(Clone)", source.activeSelf());
    copier.SetFields();
    // Held through a Ref because activation can run hooks that destroy the component; Get then
    // returns null instead of a dangling pointer.
    Ref<Component> made(static_cast<Component*>(copier.Mapped(&original)));
    copier.Activate();
    (void)copy;
    return made.Get();
}

}  // namespace Engine
