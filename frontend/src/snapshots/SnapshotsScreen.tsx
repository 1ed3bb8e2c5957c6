import { ArrowRight, Video } from "lucide-react";
import { useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import { logRequestError } from "../api/apiClient";
import { monthDayYear } from "../insights/periods";
import { useDisplayZone } from "../state/userZone";
import { Modal } from "../ui/Modal";
import { SampleNote } from "../ui/SampleNote";
import { TabPanel, Tabs } from "../ui/Tabs";
import { LoadFailure } from "../ui/LoadFailure";
import { AppFilter, DayFilter } from "./Filters";
import { appOptions, countText, groupMedia, lengthText, mediaEntries, type MediaEntry, type MediaGroup } from "./media";
import { getMyRecordings, getMyScreenshots } from "./mediaApi";
import { RecordingPreview } from "./RecordingPreview";
import { FullScreenImage, Player } from "./Viewers";
import { useLatestRequest } from "../ui/useLatestRequest";
import { useRetryFocus } from "../ui/useRetryFocus";

type Tab = "screenshots" | "recordings";
const PANEL = "snapshots-media-panel";

function Thumbnail({ entry, onOpen }: { entry: MediaEntry; onOpen: () => void }) {
  return (
    <figure className="overflow-hidden rounded-lg border bg-white text-xs">
      <button type="button" onClick={onOpen} className="block w-full" aria-label={`Open the screenshot of ${entry.title}${entry.screenNote} taken ${entry.dateTime}`}>
        <img src={entry.url} alt={entry.title} loading="lazy" className="h-32 w-full bg-gray-100 object-contain" />
      </button>
      <figcaption className="p-2">
        <p className="truncate font-medium" title={entry.title}>
          {entry.title}
          {entry.screenNote}
        </p>
        <p className="text-gray-500">{entry.dateTime}</p>
        <p className="text-gray-500">{entry.person}</p>
      </figcaption>
    </figure>
  );
}

/** A kept recording: when it was taken and how long it runs, the length once its preview has read it. */
function RecordingCard({ entry, height, onPlay }: { entry: MediaEntry; height: number; onPlay: () => void }) {
  const [length, setLength] = useState<number | null>(null);
  return (
    <figure className="overflow-hidden rounded-lg border bg-white text-xs">
      <RecordingPreview url={entry.url} height={height} label={`Play the recording of ${entry.dateTime}`} onPlay={onPlay} onLength={setLength} />
      <figcaption className="p-2">
        <p className="truncate font-semibold">{entry.dateTime}</p>
        <p className="flex items-center gap-1 text-gray-500">
          <Video className="h-3 w-3" aria-hidden /> Screen Recording
          {length !== null && <span>{` · ${lengthText(length)}`}</span>}
        </p>
        <p className="truncate text-gray-500" title={entry.person}>
          {entry.person}
        </p>
      </figcaption>
    </figure>
  );
}

function GroupCard({ group, kind, onViewAll, children }: { group: MediaGroup; kind: "screenshot" | "recording"; onViewAll: () => void; children: ReactNode }) {
  return (
    <section className="rounded-xl border bg-gray-50 p-4" aria-label={group.key}>
      <div className="mb-3 flex items-center justify-between">
        <div>
          <h2 className="text-sm font-semibold">{group.key}</h2>
          <p className="text-xs text-gray-500">{countText(group.items.length, kind)}</p>
        </div>
        <button
          type="button"
          onClick={onViewAll}
          aria-label={`View all ${countText(group.items.length, kind).toLowerCase()} of ${group.key}`}
          className="flex items-center gap-1 rounded-md border bg-white px-3 py-1 text-sm"
        >
          View All <ArrowRight className="h-4 w-4" aria-hidden />
        </button>
      </div>
      {children}
    </section>
  );
}

interface MediaState {
  loading: boolean;
  failed: boolean;
  entries: MediaEntry[];
}

/**
 * One kind of media, loaded on its own: a failure of the other kind never
 * hides it, and a failure of its own shows as one, with a way to try again.
 */
function useMedia(kind: "screenshot" | "recording", zone: string) {
  const [state, setState] = useState<MediaState>({ loading: true, failed: false, entries: [] });
  const requests = useLatestRequest();
  const load = useCallback(() => {
    const isLatest = requests.begin();
    setState((s) => ({ ...s, loading: true }));
    (kind === "screenshot" ? getMyScreenshots() : getMyRecordings()).then(
      (items) => isLatest() && setState({ loading: false, failed: false, entries: mediaEntries(items, kind, zone) }),
      (error) => {
        logRequestError("Failed to fetch media", error);
        if (isLatest()) setState({ loading: false, failed: true, entries: [] });
      },
    );
  }, [kind, zone, requests]);
  return { ...state, load };
}

export default function SnapshotsScreen() {
  const [tab, setTab] = useState<Tab>("screenshots");
  const [order, setOrder] = useState<"new" | "old">("new");
  const [app, setApp] = useState("all");
  const [day, setDay] = useState<string | null>(null);
  const [viewAll, setViewAll] = useState<MediaGroup | null>(null);
  const [shown, setShown] = useState<string | null>(null);
  const [playing, setPlaying] = useState<string | null>(null);
  const zone = useDisplayZone();
  const screenshots = useMedia("screenshot", zone);
  const recordings = useMedia("recording", zone);
  const loadScreenshots = screenshots.load;
  useEffect(loadScreenshots, [loadScreenshots]);
  const options = useMemo(() => appOptions(screenshots.entries), [screenshots.entries]);

  const media = tab === "screenshots" ? screenshots : recordings;
  const groups =
    tab === "screenshots" ? groupMedia(screenshots.entries, { order, app, day }, zone) : groupMedia(recordings.entries, { order, day }, zone);
  const kind = tab === "screenshots" ? "screenshot" : "recording";
  const { retry, contentRef, failureRef } = useRetryFocus<HTMLDivElement>(!media.loading, media.failed, media.load);

  return (
    <div className="flex flex-col gap-4 p-6">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <Tabs
          tabs={[
            ["screenshots", "Screenshots"],
            ["recordings", "Screen Recordings"],
          ]}
          value={tab}
          panelId={PANEL}
          label="Media"
          onChange={(key) => {
            setTab(key);
            if (key === "recordings") {
              setApp("all");
              recordings.load();
            }
          }}
        />
        <div className="flex items-center gap-2">
          {tab === "screenshots" && <AppFilter options={options} value={app} onChange={setApp} />}
          <DayFilter value={day} zone={zone} onChange={setDay} />
          <select aria-label="Sort" value={order} onChange={(e) => setOrder(e.target.value as "new" | "old")} className="w-[120px] rounded-md border px-2 py-1.5 text-sm">
            <option value="new">Newest</option>
            <option value="old">Oldest</option>
          </select>
        </div>
      </div>

      <TabPanel id={PANEL} value={tab} ref={contentRef} tabIndex={-1} className="flex flex-col gap-4 outline-none">
      {media.loading && media.entries.length === 0 ? (
        <p className="text-sm text-gray-500">Loading…</p>
      ) : media.failed ? (
        <LoadFailure
          message={tab === "screenshots" ? "Your screenshots could not be loaded." : "Your recordings could not be loaded."}
          onRetry={retry}
          buttonRef={failureRef}
        />
      ) : groups.length === 0 ? (
        <p className="text-sm text-gray-500">
          {tab === "recordings" ? "No recordings match your filters." : day ? `No screenshots found for ${monthDayYear(day)}` : "No screenshots found."}
        </p>
      ) : (
        <>
          <SampleNote
            text={
              groups.some((group) => group.items.some((e) => e.sample))
                ? `Sample data: the ${tab === "screenshots" ? "screenshots" : "recordings"} of the days before your first upload are a ready-made example, not your own.`
                : null
            }
          />
          {groups.map((group) => (
          <GroupCard key={group.key} group={group} kind={kind} onViewAll={() => (setShown(null), setViewAll(group))}>
            {tab === "screenshots" ? (
              <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 md:grid-cols-3 lg:grid-cols-4">
                {group.items.slice(0, 8).map((e, i) => (
                  <Thumbnail key={`${e.url}-${i}`} entry={e} onOpen={() => setShown(e.url)} />
                ))}
              </div>
            ) : (
              <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-4">
                {group.items.slice(0, 4).map((e, i) => (
                  <RecordingCard key={`${e.url}-${i}`} entry={e} height={160} onPlay={() => setPlaying(e.url)} />
                ))}
              </div>
            )}
          </GroupCard>
          ))}
        </>
      )}
      </TabPanel>

      <Modal
        open={viewAll !== null}
        onOpenChange={(open) => !open && setViewAll(null)}
        title={viewAll ? `${viewAll.key} - ${countText(viewAll.items.length, kind)}` : ""}
        width="max-w-6xl"
        footer={viewAll && <p className="mt-3 text-xs text-gray-500">{`Showing ${countText(viewAll.items.length, kind).toLowerCase()}`}</p>}
      >
        {viewAll &&
          (tab === "screenshots" ? (
            <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 md:grid-cols-3 lg:grid-cols-5">
              {viewAll.items.map((e, i) => (
                <Thumbnail key={`${e.url}-${i}`} entry={e} onOpen={() => setShown(e.url)} />
              ))}
            </div>
          ) : (
            <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3">
              {viewAll.items.map((e, i) => (
                <RecordingCard key={`${e.url}-${i}`} entry={e} height={192} onPlay={() => setPlaying(e.url)} />
              ))}
            </div>
          ))}
      </Modal>
      {shown && <FullScreenImage url={shown} onClose={() => setShown(null)} />}
      {playing && <Player url={playing} onClose={() => setPlaying(null)} />}
    </div>
  );
}
