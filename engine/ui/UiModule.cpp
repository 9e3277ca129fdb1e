/*
 * Ties the UI components into the engine in two independent steps: describing them to the type
 * registry, and giving a world its UI service. The registry is one shared instance, so
 * registration is per process, while the subsystem is made once for each world. Component names
 * and field names are given as strings beside the C++ members they reach, and derived components
 * list only what they add to a registered base. The subsystem is handed to the world first and
 * then hooked to the render system if the world has one.
 */
#include "engine/ui/UiModule.h"

#include <memory>

#include "engine/core/Reflection.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// The strings are the names by which reflection knows types and fields, so renaming a C++ member
// leaves them unchanged, while editing a string breaks whatever looks the field up by the old
// name.
void registerUiTypes() {
    auto& r = TypeRegistry::instance();
    r.add<Canvas>("Canvas")
        .field("renderMode", &Canvas::renderMode)
        .field("uiScaleMode", &Canvas::uiScaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("sortingOrder", &Canvas::sortingOrder);
    // The five layout fields bind straight to members. screenRect is worked out by a call on every
    // read and has a null setter, so it can be read by name but not assigned; move the rectangle
    // through the anchors, position, size or pivot instead.
    r.add<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("pivot", &RectTransform::pivot)
        .property<Rect>(
            "screenRect", [](RectTransform& t) { return t.screenRect(); }, nullptr);
    r.add<CanvasGroup>("CanvasGroup")
        .field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);

    // Registered in its own right because Image, RawImage and Text name it as their base; color
    // and raycastTarget are listed here and not repeated there.
    r.add<Graphic>("Graphic").field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
    r.add<UiImage>("Image")
        .base<Graphic>()
        .field("sprite", &UiImage::sprite)
        .field("type", &UiImage::type)
        .field("fillMethod", &UiImage::fillMethod)
        .field("fillAmount", &UiImage::fillAmount)
        .field("fillClockwise", &UiImage::fillClockwise)
        .field("fillOrigin", &UiImage::fillOrigin)
        .field("preserveAspect", &UiImage::preserveAspect);
    // Files name Texture2D assets; render targets are given to raw images in code.
    r.add<RawImage>("RawImage")
        .base<Graphic>()
        .property<std::shared_ptr<Texture2D>>(
            "texture", [](RawImage& i) { return std::dynamic_pointer_cast<Texture2D>(i.texture); },
            [](RawImage& i, const std::shared_ptr<Texture2D>& t) { i.texture = t; }, FieldRole::Setting)
        .field("uvRect", &RawImage::uvRect);
    r.add<Text>("Text")
        .base<Graphic>()
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("fontStyle", &Text::fontStyle)
        .field("alignment", &Text::alignment)
        .field("supportRichText", &Text::supportRichText)
        .field("lineSpacing", &Text::lineSpacing)
        .field("horizontalOverflow", &Text::horizontalOverflow);

    // Button, Toggle and Slider build on this entry in the same way, so a field added here belongs
    // to all three.
    r.add<Selectable>("Selectable")
        .field("interactable", &Selectable::interactable)
        .field("transition", &Selectable::transition)
        .field("targetGraphic", &Selectable::targetGraphic)
        .field("colors", &Selectable::colors);
    r.add<Button>("Button").base<Selectable>().field("onClick", &Button::onClick);
    r.add<Toggle>("Toggle")
        .base<Selectable>()
        .field("isOn", &Toggle::isOn)
        .field("graphic", &Toggle::graphic)
        .field("group", &Toggle::group)
        .field("onValueChanged", &Toggle::onValueChanged);
    r.add<ToggleGroup>("ToggleGroup").field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    // normalizedValue comes from a method and has no setter; value is the entry to write.
    r.add<Slider>("Slider")
        .base<Selectable>()
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("direction", &Slider::direction)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("value", &Slider::value)
        .field("onValueChanged", &Slider::onValueChanged)
        .property<float>(
            "normalizedValue", [](Slider& s) { return s.normalizedValue(); }, nullptr);
    r.add<EventTrigger>("EventTrigger")
        .field("pointerDown", &EventTrigger::pointerDown)
        .field("pointerUp", &EventTrigger::pointerUp)
        .field("pointerClick", &EventTrigger::pointerClick)
        .field("pointerEnter", &EventTrigger::pointerEnter)
        .field("pointerExit", &EventTrigger::pointerExit);
}

UiSystem* createUiSubsystem(World& world, bool headless) {
    auto ui = std::make_shared<UiSystem>(world, headless);
    // Taken before the move below, which leaves ui empty. The world then holds the shared pointer,
    // so the returned pointer must not be deleted or used after the world has let the subsystem
    // go.
    UiSystem* raw = ui.get();
    world.addSubsystem(std::move(ui));
    // The lookup happens once, here. Without a RenderSystem the UI stays unattached, and its
    // render hook runs the pass itself, drawing only if a renderer was set by hand.
    if (RenderSystem* rs = world.subsystem<RenderSystem>()) raw->attachTo(*rs);
    return raw;
}

} // namespace engine
