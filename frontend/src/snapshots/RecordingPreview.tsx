import { Play, Video } from "lucide-react";
import { useEffect, useState } from "react";
import { lengthText } from "./media";
import { useLatestRequest } from "../ui/useLatestRequest";

function waitFor(video: HTMLVideoElement, event: string, ms: number, timeout: string, failure: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const timer = window.setTimeout(() => reject(new Error(timeout)), ms);
    video.addEventListener(event, () => (window.clearTimeout(timer), resolve()), { once: true });
    video.addEventListener("error", () => (window.clearTimeout(timer), reject(new Error(failure))), { once: true });
  });
}

/** A still of the recording, made here from its metadata and one frame; `onDuration` hears the length as soon as it is read. */
async function makePreview(url: string, onDuration: (seconds: number) => void): Promise<{ image: string; duration: number }> {
  const video = document.createElement("video");
  video.crossOrigin = "anonymous";
  video.muted = true;
  video.preload = "metadata";
  video.src = url;
  try {
    await waitFor(video, "loadedmetadata", 10_000, "Video load timeout", "Video load error");
    const duration = video.duration;
    onDuration(duration);
    const seeked = waitFor(video, "seeked", 5_000, "Seek timeout", "Seek error");
    video.currentTime = Math.min(2, duration / 10);
    try {
      await seeked;
    } catch (error) {
      // Some engines never report the end of a seek on a paused video; the frame it holds will do.
      if (video.readyState < HTMLMediaElement.HAVE_CURRENT_DATA) throw error;
    }
    const canvas = document.createElement("canvas");
    canvas.width = 320;
    canvas.height = 180;
    canvas.getContext("2d")?.drawImage(video, 0, 0, 320, 180);
    return { image: canvas.toDataURL("image/jpeg", 0.8), duration };
  } finally {
    video.removeAttribute("src");
    video.load();
  }
}

/** A still of a kept recording with its length; `onLength` hears the length once it is known. */
export function RecordingPreview({
  url,
  height,
  label,
  onPlay,
  onLength,
}: {
  url: string;
  height: number;
  label: string;
  onPlay: () => void;
  onLength: (seconds: number) => void;
}) {
  const [state, setState] = useState<{ image?: string; duration?: number; failed?: boolean }>({});
  const requests = useLatestRequest();
  useEffect(() => {
    const isLatest = requests.begin();
    // The length is shown even when no still can be made of the recording.
    const heard = (duration: number) => {
      if (!isLatest()) return;
      setState((s) => ({ ...s, duration }));
      onLength(duration);
    };
    makePreview(url, heard).then(
      (preview) => isLatest() && setState(preview),
      (error) => {
        console.error("Failed to generate video thumbnail:", error instanceof Error ? error.message : error);
        if (isLatest()) setState((s) => ({ duration: s.duration, failed: true }));
      },
    );
    return requests.cancel;
  }, [url, requests, onLength]);
  return (
    <button type="button" onClick={onPlay} aria-label={label} className="group relative w-full overflow-hidden rounded-md bg-gray-900" style={{ height }}>
      {state.image ? (
        <img src={state.image} alt="" className="h-full w-full object-cover" />
      ) : (
        <span className="flex h-full flex-col items-center justify-center gap-1 text-xs text-gray-300">
          {state.failed ? (
            <>
              <Video className="h-6 w-6" /> Preview unavailable
            </>
          ) : (
            <>
              <span className="h-5 w-5 animate-spin rounded-full border-2 border-gray-400 border-t-transparent" /> Loading preview...
            </>
          )}
        </span>
      )}
      {state.duration !== undefined && (
        <span className="absolute bottom-2 right-2 rounded bg-black/70 px-1.5 text-[10px] text-white">{lengthText(state.duration)}</span>
      )}
      <span className="absolute inset-0 flex items-center justify-center bg-black/0 opacity-0 transition group-hover:bg-black/40 group-hover:opacity-100">
        <span className="rounded-full bg-white/90 p-3">
          <Play className="h-5 w-5 text-gray-900" />
        </span>
      </span>
    </button>
  );
}
