/*
 * Decodes the first frame of an in-memory picture with WIC into premultiplied 32-bit BGRA pixels,
 * or gives nothing on any failure. Each call creates its own factory, stream, decoder and
 * converter, and checks the frame's size against kMaxImagePixels before the pixel buffer is
 * allocated.
 */
#include "browser/image_decode.h"

#include <windows.h>
#include <wincodec.h>

#include "win32/scoped.h"

std::optional<DecodedImage> DecodeImage(std::string_view bytes) {
  // The stream takes a DWORD length, so longer inputs are refused; empty input has nothing to
  // decode.
  if (bytes.empty() || bytes.size() > MAXDWORD) return std::nullopt;
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.put()))))
    return std::nullopt;
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.put())) ||
      FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                          static_cast<DWORD>(bytes.size()))))
    return std::nullopt;
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put())))
    return std::nullopt;
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.put()))) return std::nullopt;
  UINT width = 0, height = 0;
  // The product is taken in 64 bits, so a huge width times height cannot wrap before the limit
  // check.
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 ||
      static_cast<int64_t>(width) * height > kMaxImagePixels)
    return std::nullopt;
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return std::nullopt;
  DecodedImage image;
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  // Rows are width * 4 bytes with no padding; at the 4096 × 4096 limit the buffer is 64 MB, which
  // fits the UINT size passed to CopyPixels.
  image.pixels.resize(static_cast<size_t>(width) * height * 4);
  // Passing no rectangle copies the whole frame.
  if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(image.pixels.size()), image.pixels.data())))
    return std::nullopt;
  return image;
}
