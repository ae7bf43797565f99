// The texture records' image decoder: the decoders of Files/Image (PNG,
// JPEG, GIF) as the renderer's texture loading takes them.
#pragma once

/// Installs Image_Decode as the texture records' image decoder.
void Image_InstallDecoder();
