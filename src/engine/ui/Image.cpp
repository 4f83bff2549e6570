/*
 * Lists the fields scene data may set, the shared UiElement ones first.
 */
#include "engine/ui/Image.h"

namespace engine {

void Image::Declare(Declaration<Image>& d) {
    DeclareElement(d);
    d.Field("picture", &Image::picture);
    d.Field("color", &Image::color);
    d.Field("coverScreen", &Image::coverScreen);
}

}  // namespace engine
