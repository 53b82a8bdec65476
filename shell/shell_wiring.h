#pragma once

namespace shell {
// Connects the game shell's modules to each other and to the ad mediation: the frame kit's popups
// open on the popup layer with the medal store's blocks, the banner policy reads the kit's rate
// mode, and banner-aware positioning reads whether the banner is shown. Registers the medals scene.
void wire();
}  // namespace shell
