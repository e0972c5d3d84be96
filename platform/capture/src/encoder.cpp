// The capture file: one video and one sound stream through FFmpeg's encoders and muxers.
// Video frames carry pts = frame number and a duration of one frame, so the last frame keeps
// its length; the sound is cut into the encoder's frame size through a FIFO and stamped by the
// count of samples before it.
//
// A file stays playable up to where it was cut off, and says whether it is complete: it is
// written under a partial name ("karvelle.partial.mkv" for "karvelle.mkv") and renamed to its
// own name, replacing an older file, only once it has been finished. Matroska needs nothing
// more (a file without its final index plays); MP4 is written as fragments, one from each key
// frame, its header once the first fragment is done (so that it holds the edit lists that
// line picture and sound up), and what was written before a kill plays too. A capture that fails keeps what it wrote
// under the partial name, or removes the file when it holds no frame.
#include "capture_private.h"

#include "zelt/plat_capture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

struct PlatCapture {
    PlatCaptureSpec Spec{};
    int32_t Width = 0, Height = 0; // video frames written
    std::string Path;    // the finished file
    std::string Partial; // where it is written until then
    AVFormatContext* Format = nullptr;
    AVCodecContext* VideoCodec = nullptr;
    AVCodecContext* AudioCodec = nullptr;
    AVStream* VideoStream = nullptr;
    AVStream* AudioStream = nullptr;
    AVFrame* Rgb = nullptr;   // the fitted image
    AVFrame* Yuv = nullptr;   // its conversion, for H.264
    SwsContext* Scaler = nullptr;
    AVFrame* Sound = nullptr; // one encoder frame of sound
    AVAudioFifo* Fifo = nullptr;
    AVPacket* Packet = nullptr;
    int64_t Frames = 0;
    int64_t SoundPts = 0;
    bool Created = false; // the file exists because of us
    bool HeaderWritten = false;
    bool Failed = false;
};

namespace {

bool Fail(PlatCapture* c, const char* what, int err) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    if (err < 0) av_strerror(err, text, sizeof text);
    std::printf("Capture failed: %s%s%s (%s)\n", what, err < 0 ? ": " : "", text,
                (c->Created ? c->Partial : c->Path).c_str());
    std::fflush(stdout);
    c->Failed = true;
    return false;
}

void Release(PlatCapture* c) {
    avcodec_free_context(&c->VideoCodec);
    avcodec_free_context(&c->AudioCodec);
    av_frame_free(&c->Rgb);
    av_frame_free(&c->Yuv);
    av_frame_free(&c->Sound);
    sws_freeContext(c->Scaler);
    if (c->Fifo) av_audio_fifo_free(c->Fifo);
    av_packet_free(&c->Packet);
    if (c->Format) {
        if (c->Format->pb) avio_closep(&c->Format->pb);
        avformat_free_context(c->Format);
    }
    delete c;
}

// Sends a frame (null: the end) to an encoder and writes every packet it has ready.
bool Encode(PlatCapture* c, AVCodecContext* codec, AVStream* stream, AVFrame* frame,
            int64_t frameDuration) {
    int err = avcodec_send_frame(codec, frame);
    if (err < 0) return Fail(c, "encoding", err);
    for (;;) {
        err = avcodec_receive_packet(codec, c->Packet);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
        if (err < 0) return Fail(c, "encoding", err);
        if (c->Packet->duration <= 0) c->Packet->duration = frameDuration;
        av_packet_rescale_ts(c->Packet, codec->time_base, stream->time_base);
        c->Packet->stream_index = stream->index;
        err = av_interleaved_write_frame(c->Format, c->Packet);
        if (err < 0) return Fail(c, "writing", err);
    }
}

// Encodes whole encoder frames of sound from the FIFO; at the end also the rest.
bool DrainSound(PlatCapture* c, bool last) {
    const int size = c->AudioCodec->frame_size;
    while (av_audio_fifo_size(c->Fifo) >= size || (last && av_audio_fifo_size(c->Fifo) > 0)) {
        const int n = std::min(size, av_audio_fifo_size(c->Fifo));
        int err = av_frame_make_writable(c->Sound);
        if (err < 0) return Fail(c, "sound frame", err);
        c->Sound->nb_samples = n;
        if (c->AudioCodec->sample_fmt == AV_SAMPLE_FMT_FLTP) {
            // AAC takes planar floats: read interleaved 16-bit into the left plane, spread it.
            int16_t tmp[2 * 4096];
            void* planes[1] = {tmp};
            if (n > 4096 || av_audio_fifo_read(c->Fifo, planes, n) != n) return Fail(c, "sound buffer", 0);
            float* left = reinterpret_cast<float*>(c->Sound->data[0]);
            float* right = reinterpret_cast<float*>(c->Sound->data[1]);
            for (int i = 0; i < n; i++) {
                left[i] = tmp[2 * i] / 32768.0f;
                right[i] = tmp[2 * i + 1] / 32768.0f;
            }
        } else {
            void* planes[1] = {c->Sound->data[0]};
            if (av_audio_fifo_read(c->Fifo, planes, n) != n) return Fail(c, "sound buffer", 0);
        }
        c->Sound->pts = c->SoundPts;
        c->SoundPts += n;
        if (!Encode(c, c->AudioCodec, c->AudioStream, c->Sound, n)) return false;
    }
    return true;
}

AVCodecContext* OpenVideo(PlatCapture* c) {
    const bool exact = c->Spec.Format == PLAT_CAPTURE_EXACT;
    const AVCodec* codec = exact ? avcodec_find_encoder(AV_CODEC_ID_FFV1)
                                 : avcodec_find_encoder_by_name("libx264");
    if (!codec && !exact) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) {
        Fail(c, exact ? "no FFV1 encoder" : "no H.264 encoder", 0);
        return nullptr;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return nullptr;
    ctx->width = c->Width;
    ctx->height = c->Height;
    ctx->time_base = AVRational{1, static_cast<int>(c->Spec.FrameRate)};
    ctx->framerate = AVRational{static_cast<int>(c->Spec.FrameRate), 1};
    ctx->pix_fmt = exact ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
    if (exact) {
        // Pixels as presented; the display shape travels as their aspect.
        av_reduce(&ctx->sample_aspect_ratio.num, &ctx->sample_aspect_ratio.den,
                  int64_t{c->Spec.AspectW} * c->Height, int64_t{c->Spec.AspectH} * c->Width, 1 << 30);
        ctx->level = 3;
        ctx->slices = 4;
        ctx->thread_count = 0;
    } else {
        ctx->sample_aspect_ratio = AVRational{1, 1};
        ctx->gop_size = static_cast<int>(c->Spec.FrameRate) * 2;
        ctx->colorspace = AVCOL_SPC_SMPTE170M;
        ctx->color_range = AVCOL_RANGE_MPEG;
        av_opt_set(ctx->priv_data, "preset", "veryfast", 0);
        av_opt_set(ctx->priv_data, "crf", "18", 0);
    }
    if (c->Format->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int err = avcodec_open2(ctx, codec, nullptr);
    if (err < 0) {
        avcodec_free_context(&ctx);
        Fail(c, "opening the video encoder", err);
    }
    return ctx;
}

AVCodecContext* OpenAudio(PlatCapture* c) {
    const bool exact = c->Spec.Format == PLAT_CAPTURE_EXACT;
    const AVCodec* codec = avcodec_find_encoder(exact ? AV_CODEC_ID_FLAC : AV_CODEC_ID_AAC);
    if (!codec) {
        Fail(c, exact ? "no FLAC encoder" : "no AAC encoder", 0);
        return nullptr;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return nullptr;
    ctx->sample_rate = static_cast<int>(c->Spec.AudioRate);
    ctx->sample_fmt = exact ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&ctx->ch_layout, 2);
    ctx->time_base = AVRational{1, ctx->sample_rate};
    if (!exact) ctx->bit_rate = 192000;
    if (c->Format->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int err = avcodec_open2(ctx, codec, nullptr);
    if (err < 0) {
        avcodec_free_context(&ctx);
        Fail(c, "opening the sound encoder", err);
    }
    return ctx;
}

AVStream* AddStream(PlatCapture* c, AVCodecContext* codec) {
    AVStream* st = avformat_new_stream(c->Format, nullptr);
    if (!st || avcodec_parameters_from_context(st->codecpar, codec) < 0) return nullptr;
    st->time_base = codec->time_base;
    if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
        st->sample_aspect_ratio = codec->sample_aspect_ratio;
        st->avg_frame_rate = codec->framerate;
    }
    return st;
}

bool OpenAll(PlatCapture* c) {
    const bool exact = c->Spec.Format == PLAT_CAPTURE_EXACT;
    int err = avformat_alloc_output_context2(&c->Format, nullptr, exact ? "matroska" : "mp4",
                                             c->Path.c_str());
    if (err < 0 || !c->Format) return Fail(c, "no muxer", err);
    c->VideoCodec = OpenVideo(c);
    if (!c->VideoCodec) return false;
    c->AudioCodec = OpenAudio(c);
    if (!c->AudioCodec) return false;
    c->VideoStream = AddStream(c, c->VideoCodec);
    c->AudioStream = AddStream(c, c->AudioCodec);
    if (!c->VideoStream || !c->AudioStream) return Fail(c, "no memory for the streams", 0);

    c->Packet = av_packet_alloc();
    c->Rgb = av_frame_alloc();
    c->Sound = av_frame_alloc();
    c->Fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, 2, c->AudioCodec->frame_size * 2);
    if (!c->Packet || !c->Rgb || !c->Sound || !c->Fifo) return Fail(c, "no memory", 0);
    c->Rgb->format = AV_PIX_FMT_BGR0;
    c->Rgb->width = c->Width;
    c->Rgb->height = c->Height;
    if ((err = av_frame_get_buffer(c->Rgb, 0)) < 0) return Fail(c, "no memory", err);
    if (!exact) {
        c->Yuv = av_frame_alloc();
        if (!c->Yuv) return Fail(c, "no memory", 0);
        c->Yuv->format = AV_PIX_FMT_YUV420P;
        c->Yuv->width = c->Width;
        c->Yuv->height = c->Height;
        if ((err = av_frame_get_buffer(c->Yuv, 0)) < 0) return Fail(c, "no memory", err);
        c->Scaler = sws_getContext(c->Width, c->Height, AV_PIX_FMT_BGR0, c->Width, c->Height,
                                   AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
        if (!c->Scaler) return Fail(c, "no colour converter", 0);
    }
    c->Sound->format = c->AudioCodec->sample_fmt;
    c->Sound->nb_samples = c->AudioCodec->frame_size;
    c->Sound->sample_rate = c->AudioCodec->sample_rate;
    if ((err = av_channel_layout_copy(&c->Sound->ch_layout, &c->AudioCodec->ch_layout)) < 0 ||
        (err = av_frame_get_buffer(c->Sound, 0)) < 0) {
        return Fail(c, "no memory", err);
    }

    if ((err = avio_open(&c->Format->pb, c->Partial.c_str(), AVIO_FLAG_WRITE)) < 0) {
        return Fail(c, "cannot create the file", err);
    }
    c->Created = true;
    AVDictionary* options = nullptr;
    // Every packet reaches the file as it is made, and an MP4 is written as fragments (one
    // from each key frame) after a header that needs no sample table.
    av_dict_set(&options, "flush_packets", "1", 0);
    if (!exact) av_dict_set(&options, "movflags", "frag_keyframe+delay_moov+default_base_moof", 0);
    err = avformat_write_header(c->Format, &options);
    av_dict_free(&options);
    if (err < 0) return Fail(c, "writing the header", err);
    c->HeaderWritten = true;
    return true;
}

// The partial name of a path: ".partial" before its extension, or at its end without one.
std::string PartialName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= base) return path + ".partial";
    return path.substr(0, dot) + ".partial" + path.substr(dot);
}

// Releases a capture that failed: what it wrote stays under the partial name when it holds a
// frame; a file without one goes.
void Abandon(PlatCapture* c) {
    const bool keep = c->Created && c->HeaderWritten && c->Frames > 0;
    const bool created = c->Created;
    const std::string partial = c->Partial;
    const int64_t frames = c->Frames;
    Release(c);
    if (keep) {
        std::printf("Capture incomplete: what was written of %lld frames is in %s\n",
                    static_cast<long long>(frames), partial.c_str());
        std::fflush(stdout);
    } else if (created) {
        std::remove(partial.c_str());
    }
}

} // namespace

const char* PlatCapture_Extension(uint32_t format) {
    return format == PLAT_CAPTURE_EXACT ? ".mkv" : format == PLAT_CAPTURE_SHARE ? ".mp4" : "";
}

PlatCapture* PlatCapture_Open(const char* path, const PlatCaptureSpec* spec) {
    auto* c = new (std::nothrow) PlatCapture;
    if (!c) return nullptr;
    c->Path = path ? path : "";
    c->Partial = PartialName(c->Path);
    if (!spec || (spec->Format != PLAT_CAPTURE_EXACT && spec->Format != PLAT_CAPTURE_SHARE) ||
        spec->Width <= 0 || spec->Height <= 0 || spec->AspectW <= 0 || spec->AspectH <= 0 ||
        spec->FrameRate == 0 || spec->FrameRate > 1000 || spec->AudioRate < 8000 ||
        spec->AudioRate > 192000 || c->Path.empty()) {
        Fail(c, "unusable capture settings", 0);
        Release(c);
        return nullptr;
    }
    c->Spec = *spec;
    PlatCapture_FrameSize(spec, &c->Width, &c->Height);
    // The encoders' own chatter stays out of the show's output; failures are reported here.
    av_log_set_level(AV_LOG_ERROR);
    if (!OpenAll(c)) {
        Abandon(c);
        return nullptr;
    }
    return c;
}

bool PlatCapture_AddFrame(PlatCapture* c, const uint8_t* pens, int32_t width, int32_t height,
                          int32_t aspectW, int32_t aspectH, const uint32_t* palette,
                          const int16_t* sound, uint32_t soundFrames) {
    if (!c || c->Failed) return false;
    int err = av_frame_make_writable(c->Rgb);
    if (err < 0) return Fail(c, "video frame", err);
    const int32_t frameAspectW = c->Spec.Format == PLAT_CAPTURE_EXACT ? c->Spec.AspectW : c->Width;
    const int32_t frameAspectH = c->Spec.Format == PLAT_CAPTURE_EXACT ? c->Spec.AspectH : c->Height;
    FitImage(RgbFrame{c->Rgb->data[0], c->Rgb->linesize[0], c->Width, c->Height, frameAspectW, frameAspectH},
             pens, width, height, aspectW, aspectH, palette);
    AVFrame* frame = c->Rgb;
    if (c->Yuv) {
        if ((err = av_frame_make_writable(c->Yuv)) < 0) return Fail(c, "video frame", err);
        sws_scale(c->Scaler, c->Rgb->data, c->Rgb->linesize, 0, c->Height, c->Yuv->data, c->Yuv->linesize);
        frame = c->Yuv;
    }
    frame->pts = c->Frames++;
    if (!Encode(c, c->VideoCodec, c->VideoStream, frame, 1)) return false;

    if (soundFrames > 0) {
        std::vector<int16_t> silence;
        if (!sound) {
            silence.assign(size_t{soundFrames} * 2, 0);
            sound = silence.data();
        }
        void* planes[1] = {const_cast<int16_t*>(sound)};
        if (av_audio_fifo_write(c->Fifo, planes, static_cast<int>(soundFrames)) != static_cast<int>(soundFrames)) {
            return Fail(c, "sound buffer", 0);
        }
    }
    return DrainSound(c, false);
}

uint64_t PlatCapture_FrameCount(const PlatCapture* c) { return c ? static_cast<uint64_t>(c->Frames) : 0; }

bool PlatCapture_Close(PlatCapture* c) {
    if (!c) return false;
    bool ok = !c->Failed;
    if (ok) {
        ok = DrainSound(c, true) && Encode(c, c->VideoCodec, c->VideoStream, nullptr, 1) &&
             Encode(c, c->AudioCodec, c->AudioStream, nullptr, c->AudioCodec->frame_size);
    }
    if (ok) {
        int err = av_write_trailer(c->Format);
        if (err < 0) ok = Fail(c, "finishing the file", err);
        // The last bytes reach the disk here: a full disk may only show now.
        if (ok && (err = avio_closep(&c->Format->pb)) < 0) ok = Fail(c, "writing", err);
        if (ok && std::rename(c->Partial.c_str(), c->Path.c_str()) != 0)
            ok = Fail(c, "renaming the finished file", AVERROR(errno));
    }
    if (!ok) {
        Abandon(c);
        return false;
    }
    Release(c);
    return true;
}
