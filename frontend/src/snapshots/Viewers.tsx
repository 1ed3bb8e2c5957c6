import * as Dialog from "@radix-ui/react-dialog";
import { Pause, Play } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { useReturnFocus } from "../ui/returnFocus";
import { lengthText, minutesSeconds } from "./media";

/**
 * A view above everything, the "View All" dialog included; a click outside the
 * content or Escape closes it, and the focus goes back to what opened it.
 */
function Overlay({ label, dim, onClose, children }: { label: string; dim: string; onClose: () => void; children: ReactNode }) {
  const returnFocus = useReturnFocus(true);
  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className={`fixed inset-0 z-[60] ${dim}`} />
        <Dialog.Content aria-describedby={undefined} onCloseAutoFocus={returnFocus} className="fixed inset-0 z-[61] flex items-center justify-center" onClick={onClose}>
          <Dialog.Title className="sr-only">{label}</Dialog.Title>
          <Dialog.Close aria-label="Close" className="absolute right-4 top-4 text-3xl leading-none text-white">
            ×
          </Dialog.Close>
          <div onClick={(e) => e.stopPropagation()}>{children}</div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export function FullScreenImage({ url, onClose }: { url: string; onClose: () => void }) {
  return (
    <Overlay label="Screenshot" dim="bg-black/95" onClose={onClose}>
      <img src={url} alt="Full Screen Screenshot" className="max-h-[80vh] max-w-[90vw] bg-white p-1" />
    </Overlay>
  );
}

/** Why a recording cannot play, in words a person can act on. */
export function playbackProblem(error: MediaError | null): string {
  switch (error?.code) {
    case 1:
      return "Loading was stopped.";
    case 2:
      return "The recording could not be downloaded. Check your connection and try again.";
    case 3:
      return "The recording is damaged and cannot be decoded.";
    case 4:
      return "The recording was not found, or its format is not supported here.";
    default:
      return "The recording could not be loaded.";
  }
}

/**
 * A recording in a 16:9 black frame of its own (so nothing shows through before
 * the first frame), with its controls below the picture's bottom edge; the
 * overlay's × is the one way to close it, besides Escape and the backdrop.
 */
export function Player({ url, onClose }: { url: string; onClose: () => void }) {
  const video = useRef<HTMLVideoElement>(null);
  const [playing, setPlaying] = useState(false);
  const [time, setTime] = useState(0);
  const [duration, setDuration] = useState(0);
  const [controls, setControls] = useState(true);
  const [problem, setProblem] = useState<string | null>(null);
  const hideTimer = useRef<number | undefined>(undefined);

  useEffect(() => () => window.clearTimeout(hideTimer.current), []);
  // The dialog's portal puts the video in place after this component's effects
  // have run: it starts playing when it is attached.
  const attach = useCallback((element: HTMLVideoElement | null) => {
    video.current = element;
    element?.play().then(
      () => setPlaying(true),
      () => console.log("Auto-play was prevented"),
    );
  }, []);

  const toggle = () => {
    const v = video.current;
    if (!v) return;
    if (v.paused) void v.play().then(() => setPlaying(true), () => setPlaying(false));
    else {
      v.pause();
      setPlaying(false);
    }
  };
  const reveal = () => {
    setControls(true);
    window.clearTimeout(hideTimer.current);
    if (playing) hideTimer.current = window.setTimeout(() => setControls(false), 3000);
  };

  return (
    <Overlay label="Recording player" dim="bg-black/[0.98]" onClose={onClose}>
      <div
        className="relative aspect-video w-[min(90vw,160vh)] bg-black"
        onMouseMove={reveal}
        onFocusCapture={reveal}
        onMouseLeave={() => playing && setControls(false)}
      >
        <video
          ref={attach}
          src={url}
          aria-label="Recording"
          className="h-full w-full object-contain"
          onClick={toggle}
          onTimeUpdate={(e) => setTime(e.currentTarget.currentTime)}
          onLoadedMetadata={(e) => setDuration(e.currentTarget.duration)}
          onError={(e) => setProblem(playbackProblem(e.currentTarget.error))}
        />
        {problem && (
          <div role="alert" className="absolute inset-0 flex flex-col items-center justify-center gap-2 bg-black p-6 text-center text-white">
            <p className="font-medium">This recording cannot be played.</p>
            <p className="text-sm text-white/80">{problem}</p>
          </div>
        )}
        {controls && !problem && (
          <div className="absolute inset-x-0 bottom-0 flex flex-col gap-1 bg-gradient-to-t from-black/80 p-3 text-white">
            <div
              className="h-1.5 cursor-pointer rounded bg-white/30"
              onClick={(e) => {
                const rect = e.currentTarget.getBoundingClientRect();
                if (video.current && duration) video.current.currentTime = ((e.clientX - rect.left) / rect.width) * duration;
              }}
            >
              <div className="h-full rounded bg-red-500" style={{ width: `${duration ? (time / duration) * 100 : 0}%` }} />
            </div>
            <div className="flex items-center gap-3 text-sm">
              <button type="button" aria-label={playing ? "Pause" : "Play"} onClick={toggle}>
                {playing ? <Pause className="h-5 w-5" /> : <Play className="h-5 w-5" />}
              </button>
              <span className="font-mono text-xs">{`${minutesSeconds(time)} / ${lengthText(duration)}`}</span>
            </div>
          </div>
        )}
      </div>
    </Overlay>
  );
}
