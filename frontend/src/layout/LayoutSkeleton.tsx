/** The signed-in layout's shape (sidebar, header and the tracking screen's blocks) while its first render is not ready, so no blank page shows. */
export function LayoutSkeleton() {
  const bar = "animate-pulse rounded-md bg-gray-200";
  return (
    <div className="flex h-screen overflow-hidden bg-background" aria-busy="true" aria-label="Loading">
      <div className="flex w-60 shrink-0 flex-col gap-3 border-r p-4">
        {Array.from({ length: 7 }, (_, i) => (
          <div key={i} className={`${bar} h-8`} />
        ))}
      </div>
      <div className="flex flex-1 flex-col">
        <div className="flex items-center justify-between border-b px-6 py-3">
          <div className={`${bar} h-6 w-64`} />
          <div className={`${bar} h-8 w-8 rounded-full`} />
        </div>
        <div className="flex flex-col gap-4 p-6">
          <div className={`${bar} h-40 rounded-2xl`} />
          <div className="flex gap-4">
            <div className={`${bar} h-64 flex-[2]`} />
            <div className={`${bar} h-64 flex-1`} />
          </div>
        </div>
      </div>
    </div>
  );
}
