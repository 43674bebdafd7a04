#pragma once

// The UI widget model in one include: the components the window draws and taps reach.
#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Slider.h"
#include "platform/engine/SpriteAtlas.h"
#include "platform/engine/Text.h"
#include "platform/engine/UiHit.h"
